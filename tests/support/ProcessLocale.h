#pragma once

#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <string>

namespace quorbel::test {

// The one locale guard of the suite: the locale of a program started under LANG=name.UTF-8, for
// the life of a test, set in Qt's default locale and the C library's together, as an operator's
// machine has them. scripts/bootstrap installs the locales the tests name.
class ProcessLocale {
  public:
    explicit ProcessLocale(const std::string& name)
        : ProcessLocale(QLocale(QString::fromStdString(name))) {}
    explicit ProcessLocale(const char* name) : ProcessLocale(std::string(name)) {}
    explicit ProcessLocale(const QLocale& locale) : savedC_(std::setlocale(LC_ALL, nullptr)) {
        QLocale::setDefault(locale);
        const std::string name = locale.name().toStdString() + ".UTF-8";
        if (!std::setlocale(LC_ALL, name.c_str()))
            ADD_FAILURE() << "locale " << name << " is not installed: run scripts/bootstrap";
    }
    ~ProcessLocale() {
        QLocale::setDefault(savedQt_);
        std::setlocale(LC_ALL, savedC_.c_str());
    }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;

  private:
    QLocale savedQt_;
    std::string savedC_;
};

}  // namespace quorbel::test
