// quorbel-reg: the registry store from the command line, for operators and installers.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>

#include "tools/RegFile.h"
#include "tools/RegTool.h"

using namespace quorbel;

namespace {

// Exit status when the command line was understood but the command failed. main prints the reason
// first and returns 0 only when run returns normally.
constexpr int Failed = 1;
// Exit status for a wrong command line. wrongUse returns it before any store is opened.
constexpr int WrongUse = 2;

const char* const Description = R"(Reads and writes the Quorbel registry store: the keys below
HKEY_LOCAL_MACHINE\SOFTWARE\Zandrell and their text values. Keys are written below that vendor
root with backslashes, as the system writes them (quote them for the shell); '' is the vendor
root itself. Names ignore case.

The store is the file given with --registry, else the one named by QUORBEL_REGISTRY, else
$XDG_CONFIG_HOME/quorbel/registry.sqlite (~/.config/quorbel/registry.sqlite).

Commands:
  query <key>
      Shows the key's values and subkeys.
      Example: quorbel-reg query 'Common'
  set <key> <name> <value>
      Writes a text value, creating the key when it is missing. The name '' is the unnamed value.
      Example: quorbel-reg set 'Halvane\Settings' InstallDirectory /opt/halvane
  delete-value <key> <name>
      Deletes one value.
      Example: quorbel-reg delete-value 'Common' DefaultLanguage
  delete-key <key>
      Deletes the key with all its subkeys and values.
      Example: quorbel-reg delete-key 'Common\ISData'
  export <key> <file>
      Writes the key and everything below it to a REGEDIT4 .reg file ('-': standard output).
      Example: quorbel-reg export '' zandrell.reg
  import <file>
      Applies a REGEDIT4 .reg file ('-': standard input) as one change: a file with a fault on
      any line is rejected with that line's number and changes nothing.
      Example: quorbel-reg import zandrell.reg

Options go before the command. Exit status: 0 done, 1 failed, 2 wrong use.)";

struct Command {
    int arguments;
    const char* usage;
};

// The number of arguments each command takes after its name, and its usage line. main demands the
// exact count, so "set" with two or four arguments prints the usage.
const std::map<QString, Command> Commands = {
    {"query", {1, "query <key>"}},
    {"set", {3, "set <key> <name> <value>"}},
    {"delete-value", {2, "delete-value <key> <name>"}},
    {"delete-key", {1, "delete-key <key>"}},
    {"export", {2, "export <key> <file>"}},
    {"import", {1, "import <file>"}},
};

std::string readInput(const QString& name) {
    // "-" reads standard input to its end. Any other name is read whole, and a failed open becomes
    // a RegToolError carrying Qt's reason.
    if (name == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw RegToolError("cannot read " + name.toStdString() + ": " +
                           file.errorString().toStdString());
    return file.readAll().toStdString();
}

void writeOutput(const QString& name, const std::string& text) {
    if (name == "-") {
        std::cout << text << std::flush;
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves any existing file unchanged.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        throw RegToolError("cannot write " + name.toStdString() + ": " +
                           file.errorString().toStdString());
}

void run(RegTool& tool, const QString& command, const QStringList& args) {
    // main has checked the count against Commands, so arg(i) stays inside args.
    auto arg = [&](int i) { return args[i].toStdString(); };
    if (command == "query")
        std::cout << tool.query(arg(0));
    else if (command == "set")
        tool.set(arg(0), arg(1), arg(2));
    else if (command == "delete-value")
        tool.deleteValue(arg(0), arg(1));
    else if (command == "delete-key")
        tool.deleteKey(arg(0));
    else if (command == "export")
        writeOutput(args[1], tool.exportKey(arg(0)));
    else if (command == "import")
        tool.import(readInput(args[0]));
}

int wrongUse(const QString& message) {
    std::fprintf(stderr, "quorbel-reg: %s\nTry 'quorbel-reg --help'.\n", qPrintable(message));
    return WrongUse;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("quorbel-reg");

    QCommandLineParser parser;
    parser.setApplicationDescription(Description);
    parser.addHelpOption();
    QCommandLineOption registry({"r", "registry"}, "Use the registry store <file>.", "file");
    parser.addOption(registry);
    parser.addPositionalArgument("command", "One of the commands above.");
    parser.addPositionalArgument("arguments", "The command's arguments.", "[arguments...]");
    // Values such as -1 after the command are arguments, not options.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(app.arguments()))
        return wrongUse(parser.errorText());
    // showHelp prints the help and ends the process with status 0.
    if (parser.isSet("help"))
        parser.showHelp(0);

    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return wrongUse("name a command");
    // The command name comes off the list, so args holds only its arguments.
    QString command = args.takeFirst();
    auto found = Commands.find(command);
    if (found == Commands.end())
        return wrongUse("unknown command \"" + command + "\"");
    if (args.size() != found->second.arguments)
        return wrongUse(QString("usage: quorbel-reg ") + found->second.usage);

    try {
        // --registry names the store file; otherwise RegistryStore::current() supplies the store.
        std::shared_ptr<RegistryStore> store =
            parser.isSet(registry)
                ? std::make_shared<RegistryStore>(parser.value(registry).toStdString())
                : RegistryStore::current();
        RegTool tool(store);
        run(tool, command, args);
        return 0;
    } catch (const RegFileError& e) {
        QString where = command == "import" ? args[0] + ":" : QString();
        if (e.line() > 0)
            where += QString::number(e.line()) + ":";
        std::fprintf(stderr, "quorbel-reg: %s %s; nothing was %s\n", qPrintable(where), e.what(),
                     command == "import" ? "imported" : "exported");
    } catch (const std::exception& e) {
        // RegToolError, RegistryStoreError and any other exception print their message alone.
        std::fprintf(stderr, "quorbel-reg: %s\n", e.what());
    }
    return Failed;
}
