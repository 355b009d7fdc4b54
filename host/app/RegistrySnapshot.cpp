/*
 * Reads every value below the vendor root of the current registry store into a map keyed without
 * case, compares two such readings into a JSON list of changes, and applies a .reg file to the
 * same store. collect walks the key tree recursively inside the store's snapshot call, joining key
 * names with backslashes as it goes.
 */
#include "RegistrySnapshot.h"

#include <QFile>
#include <QJsonObject>
#include <stdexcept>

#include "services/RegistryStore.h"
#include "tools/RegFile.h"

namespace quorbel {

namespace {

// Folds byte by byte through std::tolower, so only letters the C library's current locale knows
// are lowered.
std::string folded(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void collect(RegistryStore& store, RegistryStore::KeyId key, const std::string& path,
             RegistryValues& out) {
    // The newline keeps key and name apart, so key "a" with value "bc" and key "ab" with value "c"
    // do not collide; two values differing only in case collapse into the one written later.
    for (const RegistryStore::Value& v : store.values(key))
        out[folded(path) + '\n' + folded(v.name)] = {path, v.name, v.data};
    for (const auto& [child, name] : store.subkeys(key))
        collect(store, child, path.empty() ? name : path + "\\" + name, out);
}

QJsonValue textOrNull(const RegistryValueAt* v) {
    return v ? QJsonValue(QString::fromStdString(v->data)) : QJsonValue(QJsonValue::Null);
}

}  // namespace

RegistryValues ReadVendorValues() {
    std::shared_ptr<RegistryStore> store = RegistryStore::current();
    RegistryValues out;
    store->snapshot([&] {
        // A store without the vendor root yields an empty map.
        if (auto root = store->openKey(RegistryStore::HiveRoot, VendorRoot))
            collect(*store, *root, "", out);
    });
    return out;
}

QJsonArray RegistryChanges(const RegistryValues& before, const RegistryValues& after) {
    std::map<std::string, std::pair<const RegistryValueAt*, const RegistryValueAt*>> both;
    for (const auto& [id, v] : before) both[id].first = &v;
    for (const auto& [id, v] : after) both[id].second = &v;
    QJsonArray out;
    // Walks the union of both readings in map order. An added value gets a null before and a
    // removed one a null after; key and name are spelled as in the newer reading where it exists.
    for (const auto& [id, pair] : both) {
        const auto [old, now] = pair;
        if (old && now && old->data == now->data)
            continue;
        const RegistryValueAt& named = now ? *now : *old;
        out.append(QJsonObject{{"key", QString::fromStdString(named.key)},
                               {"value", QString::fromStdString(named.name)},
                               {"before", textOrNull(old)},
                               {"after", textOrNull(now)}});
    }
    return out;
}

void ImportRegFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path + ": " + file.errorString().toStdString());
    const QByteArray text = file.readAll();
    // The whole file is read before parsing, and nothing is applied if parsing throws.
    RegFile::parse(std::string_view(text.constData(), size_t(text.size())))
        .apply(*RegistryStore::current());
}

}  // namespace quorbel
