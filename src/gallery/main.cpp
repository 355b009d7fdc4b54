// quorbel-gallery OUTDIR: renders every dialog of the gallery to PNG files, offscreen, in
// English, German and the pseudo-language, each in standard and enlarged mode. Reports design
// captions that show and controls whose text is cut; the exit code is non-zero when any did.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "AutomationError.h"
#include "ClassRegistry.h"
#include "Gallery.h"
#include "MemberTable.h"
#include "modMessageBox.h"
#include "modStringRes.h"

namespace {

struct Language {
    int32_t lcid;
    const char* code;
};

constexpr Language Languages[] = {{1033, "ENU"}, {1031, "DEU"}, {-1, "PIG"}};

// Screen scaling asks the host's context server about its edition on most screens. Without a
// host installed, the gallery answers for a full edition (no light-edition context).
class FullEditionContextServer : public quorbel::Dispatch {
  public:
    quorbel::Variant invoke(std::string_view member, quorbel::InvokeKind,
                            std::span<quorbel::Variant>) override {
        if (quorbel::foldMemberName(member) != quorbel::foldMemberName("GetContext"))
            throw quorbel::AutomationError::standard(quorbel::err::MemberNotSupported,
                                                     std::string(member));
        return quorbel::Variant::nothing();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders every Quorbel dialog to PNG files."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("OUTDIR"),
                                 QStringLiteral("Folder for the pictures."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QDir folder(parser.positionalArguments().first());
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
        return 2;
    }
    if (!quorbel::ClassRegistry::instance().isRegistered("Brennoch.Application"))
        quorbel::ClassRegistry::instance().registerClass(
            "Brennoch.Application", [] { return std::make_shared<FullEditionContextServer>(); });

    int files = 0;
    int problems = 0;
    for (bool large : {false, true}) {
        for (const Language& language : Languages) {
            quorbel::EnableStrings();
            int32_t lcid = language.lcid;
            quorbel::SelectStringLanguage(lcid);
            quorbel::SetMessageTouchMode(large);
            quorbel::gallery::Shots shots(folder, QString::fromLatin1(language.code), large);
            for (const auto& entry : quorbel::gallery::AllShots()) entry.shots(shots);
            files += shots.files();
            problems += shots.problems();
        }
    }
    quorbel::ReleaseStrings();
    std::printf("%d pictures in %s, %d problems\n", files, qPrintable(folder.absolutePath()),
                problems);
    return problems == 0 ? 0 : 1;
}
