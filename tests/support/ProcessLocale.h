#pragma once

#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <string>

namespace quorbel::test {

// The locale of a program started under LANG=name.UTF-8, for the life of a test: Qt's default
// locale and the C library's. scripts/bootstrap installs the locales the tests name.
class ProcessLocale {
  public:
    explicit ProcessLocale(const std::string& name) : savedC_(std::setlocale(LC_ALL, nullptr)) {
        QLocale::setDefault(QLocale(QString::fromStdString(name)));
        if (!std::setlocale(LC_ALL, (name + ".UTF-8").c_str()))
            ADD_FAILURE() << "locale " << name << ".UTF-8 is not installed: run scripts/bootstrap";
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
