#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdlib>

namespace quorbel::test {

inline QString buildPath(const QString& file) {
    return QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")) + "/" + file;
}

inline QString sourcePath(const QString& file) {
    return QString::fromUtf8(std::getenv("QUORBEL_SOURCE_DIR")) + "/" + file;
}

// The environment of a terminal without a desktop (a server, an ssh session, a bus started
// before the desktop told it its display): no display and no platform of Qt's chosen.
inline QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(variable);
    return env;
}

struct Finished {
    int exitCode = -1;
    bool crashed = true;
    QString out;
    QString err;
};

// Runs a program to its end (at most `milliseconds`).
inline Finished runProgram(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
    int milliseconds = 60000) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Finished result;
    if (!process.waitForFinished(milliseconds)) {
        process.kill();
        process.waitForFinished();
        result.err = "did not finish in time";
        return result;
    }
    result.exitCode = process.exitCode();
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The options a program's --help lists ("--scenario", "-s", ...), in order.
inline QStringList listedOptions(const QString& help) {
    QStringList options;
    for (const QString& line : help.split('\n')) {
        const QString item = line.trimmed();
        if (!item.startsWith('-'))
            continue;
        for (const QString& word : item.section("  ", 0, 0).split(", "))
            options << word.section(' ', 0, 0).section('=', 0, 0).section('<', 0, 0);
    }
    return options;
}

}  // namespace quorbel::test
