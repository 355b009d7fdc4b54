/*
 * Checks that RegistryChanges, given two snapshots from ReadVendorValues taken inside a temporary
 * registry, reports only the values whose text changed, appeared or vanished. The helper set
 * writes one string value through RegEntry, creating its key first, and render turns the change
 * array into compact JSON so the whole result is compared as one string.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "RegistrySnapshot.h"
#include "TestGuards.h"
#include "services/RegEntry.h"

using namespace quorbel;

namespace {

void set(const char* key, const char* name, const char* value) {
    RegEntry entry;
    entry.CreateKey(key);
    entry.SetString(name, value);
}

std::string render(const QJsonArray& changes) {
    return QJsonDocument(changes).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

TEST(RegistrySnapshot, changesListWrittenAddedAndDeletedValuesInKeyOrder) {
    test::TemporaryRegistry registry;
    set("Common\\ISData", "MRU00", "old");
    set("Common\\ISData", "MRU01", "kept");
    set("Users\\Operator\\InspectionDefaults\\Headings", "IDData", "false");
    // This snapshot is the baseline, holding the three values written above.
    const RegistryValues before = ReadVendorValues();

    set("common\\isdata", "mru00", "new");  // names compare without case
    set("Common\\ISData", "MRU02", "added");
    set("Users\\Operator\\InspectionDefaults\\Headings", "IDData", "false");  // same text
    RegEntry history;
    history.OpenKey("Common\\ISData");
    history.DeleteValue("MRU01");

    // The unchanged Headings value is absent, a missing side is null, and entries come sorted by
    // key, then value name, with their fields in alphabetical order as QJsonObject keeps them.
    EXPECT_EQ(render(RegistryChanges(before, ReadVendorValues())),
              R"([{"after":"new","before":"old","key":"Common\\ISData","value":"MRU00"},)"
              R"({"after":null,"before":"kept","key":"Common\\ISData","value":"MRU01"},)"
              R"({"after":"added","before":null,"key":"Common\\ISData","value":"MRU02"}])");
}
