#pragma once

#include <QByteArray>
#include <QRandomGenerator>

namespace quorbel::bus {

// 128 bits from the system's random source, in hex: a token or an id nobody can guess.
inline QByteArray randomHexId() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

}  // namespace quorbel::bus
