#include "services/RegEntry.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "automation/AutomationError.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

using KeyId = RegistryStore::KeyId;

// Texts of 255 characters and more do not fit the read buffer and read as empty. The buffer
// held one byte per character (the ANSI code page), so the limit counts characters, not the
// bytes of their UTF-8 form.
constexpr size_t ValueBufferCharacters = 255;

// Characters of a UTF-8 text: every byte that does not continue a sequence starts one.
size_t characterCount(std::string_view text) {
    size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

bool fitsBuffer(std::string_view text) {
    return characterCount(text) < ValueBufferCharacters;
}

// The description of a registry error: string `id` with %0% filled with `text`. While the string
// service is inactive it gives nothing, and an error must never come without a description.
std::string describe(int32_t id, std::string_view text) {
    std::string description = GetResStringFormatted(id, {Variant(text)});
    if (!description.empty())
        return description;
    switch (id) {
        case 110001:
            return "The registry key \"" + std::string(text) + "\" cannot be opened or created.";
        case 110002:
            return "The registry key \"" + std::string(text) +
                   "\" on the way to the requested key cannot be opened or created.";
        default:
            return "The registry value \"" + std::string(text) + "\" cannot be written.";
    }
}

[[noreturn]] void raise(int32_t number, const char* source, int32_t id, std::string_view text) {
    throw AutomationError(number, source, describe(id, text));
}

std::string trimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Opens a key below parent, creating it when the open fails; empty on any failure.
std::optional<KeyId> openOrCreate(RegistryStore* store, KeyId parent, std::string_view name) {
    // Keys are opened for writing; a user who may only read the store cannot open them.
    if (!store || store->readOnly())
        return std::nullopt;
    try {
        if (auto key = store->openKey(parent, name))
            return key;
        return store->createKey(parent, name);
    } catch (const RegistryStoreError&) {
        return std::nullopt;
    }
}

// The store for a new key; a store that cannot be opened makes the open fail like a missing key.
std::shared_ptr<RegistryStore> storeOrNull() {
    try {
        return RegistryStore::current();
    } catch (const RegistryStoreError&) {
        return nullptr;
    }
}

}  // namespace

RegEntry::RegEntry() : defaultRoot_("SOFTWARE\\Zandrell") {}

RegEntry::~RegEntry() {
    CloseKey();
}

std::string RegEntry::fullPath(std::string_view key) const {
    return defaultRoot_ + "\\" + std::string(key);
}

void RegEntry::OpenKey(std::string_view key) {
    CloseKey();
    std::string trimmed = trimBlanks(key);
    while (!trimmed.empty() && trimmed.back() == '\\') trimmed.pop_back();
    store_ = storeOrNull();
    currentKey_ = OpenInternal(RegistryStore::HiveRoot, fullPath(trimmed));
}

void RegEntry::CreateKey(std::string_view key) {
    CloseKey();
    store_ = storeOrNull();
    currentKey_ = CreateInternal(RegistryStore::HiveRoot, fullPath(key));
}

bool RegEntry::TestKey(std::string_view key) {
    try {
        std::shared_ptr<RegistryStore> store = RegistryStore::current();
        return !store->readOnly() &&
               store->openKey(RegistryStore::HiveRoot, fullPath(key)).has_value();
    } catch (const RegistryStoreError&) {
        return false;
    }
}

KeyId RegEntry::OpenInternal(KeyId root, std::string_view path) {
    std::optional<KeyId> key;
    try {
        // Keys are opened with write access even for reading, as the system does: without
        // write rights to the store the open fails.
        if (store_ && !store_->readOnly())
            key = store_->openKey(root, path);
    } catch (const RegistryStoreError&) {
        key.reset();
    }
    if (!key)
        raise(regerr::OpenFailed, "RegEntry.OpenInternal", 110001, path);
    return *key;
}

// Walks the path one level at a time, so that the error names the level that failed.
KeyId RegEntry::CreateInternal(KeyId root, std::string_view path) {
    size_t separator = path.find('\\');
    if (separator == std::string_view::npos) {
        auto key = openOrCreate(store_.get(), root, path);
        if (!key)
            raise(regerr::CreateFailed, "RegEntry.CreateInternal", 110001, path);
        return *key;
    }
    std::string_view head = path.substr(0, separator);
    auto headKey = openOrCreate(store_.get(), root, head);
    if (!headKey)
        raise(regerr::CreateFailed, "RegEntry.CreateInternal", 110002, head);
    return CreateInternal(*headKey, path.substr(separator + 1));
}

void RegEntry::CloseKey() {
    currentKey_ = 0;
    store_.reset();
}

std::string RegEntry::GetString(std::string_view name) {
    if (!currentKey_)
        return {};
    try {
        std::optional<std::string> text = store_->value(currentKey_, name);
        if (!text || !fitsBuffer(*text))
            return {};
        if (!text->empty() && text->back() == '\0')
            text->pop_back();
        return *text;
    } catch (const RegistryStoreError&) {
        return {};
    }
}

void RegEntry::SetString(std::string_view name, std::string_view value) {
    if (!currentKey_)
        return;
    if (value.empty()) {
        DeleteValue(name);
        return;
    }
    try {
        store_->setValue(currentKey_, name, value);
    } catch (const RegistryStoreError&) {
        raise(regerr::WriteFailed, "RegEntry.SetValue", 110003, name);
    }
}

bool RegEntry::GetBoolean(std::string_view name) {
    if (!currentKey_)
        return false;
    std::string text = GetString(name);
    return !(text.empty() || text == "0" || equalsIgnoringCase(text, "NO") ||
             equalsIgnoringCase(text, "FALSE"));
}

void RegEntry::SetBoolean(std::string_view name, bool value) {
    SetString(name, value ? "true" : "false");
}

void RegEntry::DeleteValue(std::string_view name) {
    if (!currentKey_)
        return;
    try {
        store_->deleteValue(currentKey_, name);
    } catch (const RegistryStoreError&) {
        // Deleting fails silently: the value is gone or the store cannot tell.
    }
}

int16_t RegEntry::QueryValues(std::shared_ptr<VariantArray>& results) {
    results = VariantArray::create({{0, 2}, {0, 0}});
    if (!currentKey_)
        return 0;
    try {
        int32_t count = 0;
        for (RegistryStore::Value& value : store_->values(currentKey_)) {
            // The listing ends at the first entry that does not fit the 255-character buffers.
            if (!fitsBuffer(value.name) || !fitsBuffer(value.data))
                break;
            while (!value.data.empty() && value.data.back() == '\0') value.data.pop_back();
            if (count == INT16_MAX)
                return 0;  // the 16-bit count would overflow
            results->redimPreserve(count + 1);
            (*results)(0, count) = Variant(value.name);
            (*results)(1, count) = Variant(value.data);
            ++count;
        }
        return static_cast<int16_t>(count);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace quorbel
