/*
 * Checks that ReadIniString and WriteIniString keep an INI file in its own encoding. UTF-16 files
 * in either byte order, marked by a byte order mark, are read and rewritten in that same encoding.
 * Writes that could not keep such a file intact are refused and leave it unchanged, while UTF-8
 * files are edited byte for byte. Each UTF-16 test runs once per byte order under a scoped trace
 * naming it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "services/modUtilities.h"

namespace quorbel {
namespace {

// Pairs an encoding with a readable name for SCOPED_TRACE, so a failure shows which byte order it
// came from.
struct Utf16 {
    const char* name;
    QStringConverter::Encoding encoding;
};

const Utf16 Utf16Encodings[] = {{"UTF-16LE", QStringConverter::Utf16LE},
                                {"UTF-16BE", QStringConverter::Utf16BE}};

// The text in the encoding, with its byte order mark.
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding) {
    // Expected contents are built with this same function, so byte comparisons cover the mark as
    // well as the text.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

class IniFileEncodingTest : public ::testing::Test {
  protected:
    std::string path() const { return dir_.filePath("prog.ini").toStdString(); }
    void givenFile(const QByteArray& bytes) {
        QFile file(QString::fromStdString(path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray content() const {
        QFile file(QString::fromStdString(path()));
        // A marker text stands for a missing file, so the comparison fails visibly instead of
        // matching empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
};

// Section names match regardless of case, and values come back as UTF-8, including a character
// outside the basic plane. Writes keep the CRLF line ends: the existing key is updated in place
// and the new section is appended after a blank line, all in the file's own encoding.
TEST_F(IniFileEncodingTest, shouldReadAndWriteUtf16FilesInTheirOwnEncoding) {
    for (const Utf16& utf16 : Utf16Encodings) {
        SCOPED_TRACE(utf16.name);
        givenFile(encoded(
            QString::fromUtf16(u"; Prüfprogramm\r\n[LastSeqUsed]\r\nSeq=17\r\nName=Kreis ö 𝔸\r\n"),
            utf16.encoding));

        EXPECT_EQ(ReadIniString(path(), "lastseqused", "Seq"), "17");
        EXPECT_EQ(ReadIniString(path(), "LastSeqUsed", "Name"), "Kreis ö 𝔸");

        EXPECT_NE(WriteIniString(path(), "LastSeqUsed", "Seq", "18"), 0);
        EXPECT_NE(WriteIniString(path(), "Größe", "Wert", "5 €"), 0);
        EXPECT_EQ(content(),
                  encoded(QString::fromUtf16(u"; Prüfprogramm\r\n[LastSeqUsed]\r\nSeq=18\r\n"
                                             u"Name=Kreis ö 𝔸\r\n\r\n[Größe]\r\nWert=5 €\r\n"),
                          utf16.encoding));
        EXPECT_EQ(ReadIniString(path(), "Größe", "Wert"), "5 €");
    }
}

// A file that would not come back as it was, or a value UTF-16 cannot carry: no write at all.
TEST_F(IniFileEncodingTest, shouldRefuseWritesThatCouldNotKeepAUtf16File) {
    for (const Utf16& utf16 : Utf16Encodings) {
        SCOPED_TRACE(utf16.name);
        const QByteArray clean = encoded(QStringLiteral("[S]\nK=old\n"), utf16.encoding);
        struct Case {
            const char* name;
            QByteArray file;
            const char* value;
        };
        // Each file starts as the same valid section with the damage trailing it, so the read
        // still finds the old value while the write returns 0. The lone surrogate is the same code
        // unit written in each byte order.
        const std::vector<Case> cases = {
            {"odd number of bytes", clean + QByteArray(1, 'x'), "new"},
            {"lone surrogate",
             clean + (utf16.encoding == QStringConverter::Utf16LE ? QByteArray("\x00\xD8", 2)
                                                                  : QByteArray("\xD8\x00", 2)),
             "new"},
            {"value not UTF-8", clean, "\xFF\xFE"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            givenFile(c.file);
            EXPECT_EQ(ReadIniString(path(), "S", "K"), "old");
            EXPECT_EQ(WriteIniString(path(), "S", "K", c.value), 0);
            // The byte-for-byte comparison shows a refused write changed nothing, neither the mark
            // nor the trailing damage.
            EXPECT_EQ(content(), c.file);
        }
    }
}

// UTF-8 files keep their byte order mark, and bytes that are not UTF-8 are kept as they are.
TEST_F(IniFileEncodingTest, shouldKeepUtf8FilesByteForByte) {
    // The Raw value holds bytes that are not UTF-8. The new UTF-8 value goes in as given, and the
    // LF line ends and the mark stay as they were.
    givenFile("\xEF\xBB\xBF[S]\nRaw=\xE4\xFC\nK=old\n");
    EXPECT_NE(WriteIniString(path(), "S", "K", "n\xC3\xA9u"), 0);
    EXPECT_EQ(content(), QByteArray("\xEF\xBB\xBF[S]\nRaw=\xE4\xFC\nK=n\xC3\xA9u\n"));
}

}  // namespace
}  // namespace quorbel
