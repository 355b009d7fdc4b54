// quorbel-gallery OUTDIR: renders every dialog of the gallery to PNG files, offscreen, in
// every shipped language and the pseudo-language, each in standard and enlarged mode, on
// screens 640, 800 and 1024 pixels wide (OUTDIR/640px and so on). Reports design captions that
// show, controls whose text is cut and captions shrunk below the dialog's font to fit; the exit
// code is non-zero when any did.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/HostProgIds.h"
#include "automation/MemberTable.h"
#include "construct/ConstructionDialogs.h"
#include "forms/OffscreenNotices.h"
#include "forms/modMessageBox.h"
#include "gallery/Gallery.h"
#include "services/modStringRes.h"

namespace {

struct Language {
    int32_t lcid;
    const char* code;
};

// Every language with tables of its own (regional variants share them), and the pseudo-language.
constexpr Language Languages[] = {{1033, "ENU"}, {1031, "DEU"}, {1036, "FRA"}, {1040, "ITA"},
                                  {1034, "ESP"}, {1046, "PTB"}, {1043, "NLD"}, {1030, "DAN"},
                                  {1044, "NOR"}, {1053, "SVE"}, {1041, "JPN"}, {1042, "KOR"},
                                  {2052, "CHS"}, {1028, "CHT"}, {-1, "PIG"}};

// Screen scaling asks the host's context server about its edition on most screens. Without a
// host installed, the gallery answers for a full edition (no light-edition context).
class FullEditionContextServer : public quorbel::Dispatch {
  public:
    quorbel::Variant invokeMember(std::string_view member, quorbel::InvokeKind,
                                  std::span<quorbel::Variant>) override {
        if (quorbel::foldMemberName(member) != quorbel::foldMemberName("GetContext"))
            throw quorbel::AutomationError::standard(quorbel::err::MemberNotSupported,
                                                     std::string(member));
        return quorbel::Variant::nothing();
    }
};

// Enlarged dialogs scale with the screen width (640, 800 and wider). The offscreen screen is
// fixed when the application starts, so the gallery runs itself once per width, each run
// rendering into a sub-folder named after the width.
constexpr int ScreenWidths[] = {640, 800, 1024};
constexpr const char* ScreenWidthVariable = "QUORBEL_GALLERY_SCREEN_WIDTH";

// Before the application starts: an offscreen screen of that width (4:3, 96 dots per inch).
void useScreenWidth(int width, QTemporaryFile& config) {
    const QJsonObject screen{{"name", "Gallery"},
                             {"x", 0},
                             {"y", 0},
                             {"width", width},
                             {"height", width * 3 / 4},
                             {"logicalDpi", 96},
                             {"logicalBaseDpi", 96},
                             {"dpr", 1}};
    const QJsonObject settings{{"screens", QJsonArray{screen}}};
    if (!config.open())
        return;
    config.write(QJsonDocument(settings).toJson());
    config.close();
    const std::string platform = "offscreen:configfile=" + config.fileName().toStdString();
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

int renderAtEveryWidth(const QDir& folder, const QStringList& options) {
    int status = 0;
    for (int width : ScreenWidths) {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ScreenWidthVariable), QString::number(width));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  QStringList(options) << folder.filePath(QStringLiteral("%1px").arg(width)));
        if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit ||
            run.exitCode() != 0)
            status = 1;
    }
    return status;
}

// The languages named by codes ("ENU,DEU,PIG"), in the gallery's order; all when none is named.
// Returns false when a code names no shipped language.
bool chooseLanguages(const QString& codes, std::vector<Language>& chosen) {
    const QStringList wanted = codes.toUpper().split(u',', Qt::SkipEmptyParts);
    for (const Language& language : Languages)
        if (wanted.isEmpty() || wanted.contains(QLatin1String(language.code)))
            chosen.push_back(language);
    for (const QString& code : wanted)
        if (std::none_of(std::begin(Languages), std::end(Languages),
                         [&](const Language& l) { return code == QLatin1String(l.code); }))
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const bool offscreen = std::string_view(std::getenv("QT_QPA_PLATFORM")) == "offscreen";
    const char* screenWidth = std::getenv(ScreenWidthVariable);
    QTemporaryFile screenConfig;
    if (offscreen && screenWidth)
        useScreenWidth(std::atoi(screenWidth), screenConfig);
    QApplication app(argc, argv);
    quorbel::QuietOffscreenNotices();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders every Quorbel dialog to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption languagesOption(
        QStringLiteral("languages"),
        QStringLiteral("Draw only these languages (codes such as ENU,DEU,PIG)."),
        QStringLiteral("CODES"));
    parser.addOption(languagesOption);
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
    std::vector<Language> languages;
    if (!chooseLanguages(parser.value(languagesOption), languages)) {
        std::fprintf(stderr, "unknown language in %s\n", qPrintable(parser.value(languagesOption)));
        return 2;
    }
    if (offscreen && !screenWidth) {
        QStringList options;
        if (parser.isSet(languagesOption))
            options << QStringLiteral("--languages") << parser.value(languagesOption);
        return renderAtEveryWidth(folder, options);
    }
    quorbel::RegisterConstructionClasses();
    if (!quorbel::ClassRegistry::instance().isRegistered(quorbel::progid::ContextServer))
        quorbel::ClassRegistry::instance().registerClass(quorbel::progid::ContextServer, [] {
            return std::make_shared<FullEditionContextServer>();
        });

    int files = 0;
    int problems = 0;
    for (bool large : {false, true}) {
        for (const Language& language : languages) {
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
