#pragma once

#include <QLocale>
#include <cstdint>

#include "services/modStringRes.h"

namespace quorbel {

// The string service set to a language for the life of a test.
class StringLanguage {
  public:
    explicit StringLanguage(int32_t lcid = 1033) {
        EnableStrings();
        SelectStringLanguage(lcid);
    }
    ~StringLanguage() { ReleaseStrings(); }
};

// The user's locale for the life of a test.
class UserLocale {
  public:
    explicit UserLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~UserLocale() { QLocale::setDefault(saved_); }

  private:
    QLocale saved_;
};

}  // namespace quorbel
