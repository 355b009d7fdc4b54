/*
 * Tests turning a Variant into its bus form with toBus and back with fromBus, and the refusal of
 * bus values with a wrong shape. TableMapper plays the other side: exportObject records each
 * object and gives it a reference, and importObject returns the recorded object for that
 * reference. Each sample value must come back with the same type and, for arrays, the same bounds.
 * registerBusTypes is called first in each test so that the bus types can go into a QVariant.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>

#include "BusTestObjects.h"
#include "bus/VariantMarshal.h"

using namespace quorbel;
using namespace quorbel::bus;

namespace {

// Stands in for the bridge: objects become references by a counter and come back as the same
// object.
class TableMapper : public ObjectMapper {
  public:
    std::vector<DispatchPtr> objects;
    // Each export appends the object and names it by its index, so the first object gets path /o/0
    // and the second /o/1; the service name is always the same.
    BusObjectRef exportObject(const DispatchPtr& object) override {
        objects.push_back(object);
        return {":1.42", QDBusObjectPath(QString("/o/%1").arg(objects.size() - 1))};
    }
    DispatchPtr importObject(const BusObjectRef& ref) override {
        // mid(3) drops the three characters of "/o/", so "/o/1" gives index 1; at() throws for an
        // index never exported.
        return objects.at(ref.path.path().mid(3).toUInt());
    }
};

struct ValueCase {
    const char* name;
    Variant value;
};

// The vector has bounds 3..5, so it holds three elements. The table has two dimensions, -1..0 and
// 2..4, and holds that vector at (0, 4), so an array sits inside an array.
std::vector<ValueCase> valueCases() {
    auto vector = VariantArray::create({{3, 5}});
    (*vector)(3) = Variant("a");
    (*vector)(4) = Variant::null();
    (*vector)(5) = Variant(2.5);
    auto table = VariantArray::create({{-1, 0}, {2, 4}});
    (*table)(-1, 2) = Variant(int16_t(7));
    (*table)(0, 4) = Variant(vector);
    return {
        {"Empty", Variant()},
        {"Null", Variant::null()},
        {"Missing", Variant::missing()},
        {"Int16", Variant(int16_t(-32768))},
        {"Int32", Variant(int(2147483647))},
        {"Double", Variant(-1.5e300)},
        {"True", Variant(true)},
        {"False", Variant(false)},
        {"String", Variant("Grüße \"quoted\"")},
        {"Nothing", Variant::nothing()},
        {"Object", Variant(DispatchPtr(std::make_shared<test::EchoObject>()))},
        {"VectorFromThree", Variant(vector)},
        {"TableWithNegativeBoundsAndNestedArray", Variant(table)},
        {"EmptyArray", Variant(VariantArray::create({{0, -1}}))},
    };
}

}  // namespace

TEST(VariantMarshalTest, everyValueComesBackWithItsTypeAndBounds) {
    registerBusTypes();
    for (const ValueCase& c : valueCases()) {
        // A new mapper for each case, so object indices start again at 0.
        TableMapper mapper;
        const Variant back = fromBus(toBus(c.value, mapper), mapper);
        EXPECT_TRUE(test::sameValue(back, c.value))
            << c.name << ": came back as " << varTypeName(back.type());
    }
}

TEST(VariantMarshalTest, wrongShapesAreRefusedWithoutAllocating) {
    registerBusTypes();
    TableMapper mapper;
    BusArray tooFew;
    // Two dimensions of extent 2 need four elements, but only two are given.
    tooFew.bounds = {{0, 1}, {0, 1}};
    tooFew.elements = {QVariant::fromValue(short(1)), QVariant::fromValue(short(2))};
    BusArray huge;
    // Each dimension spans all 2^32 int values, so these bounds call for 2^64 elements while only
    // one is given.
    huge.bounds = {{-2147483647 - 1, 2147483647}, {-2147483647 - 1, 2147483647}};
    huge.elements = {QVariant::fromValue(short(1))};
    // With no bounds at all there is no dimension, and it must still be refused.
    BusArray noDimension;
    // Empty, so the elements match, but no array can have the other extent.
    BusArray emptyButVast;
    emptyButVast.bounds = {{0, 2147483647}, {0, -1}};
    struct Case {
        const char* name;
        QVariant wire;
    } cases[] = {
        {"unknown tag", QVariant::fromValue(uchar(9))},
        {"unsigned integer", QVariant::fromValue(uint(5))},
        {"64-bit integer", QVariant::fromValue(qlonglong(5))},
        {"elements missing", QVariant::fromValue(tooFew)},
        {"bounds far beyond the elements", QVariant::fromValue(huge)},
        {"no dimension", QVariant::fromValue(noDimension)},
        {"an empty array of a vast extent", QVariant::fromValue(emptyButVast)},
        {"a bus name of one element",
         QVariant::fromValue(BusObjectRef{"zz", QDBusObjectPath("/x")})},
    };
    // Every case must throw MarshalError, and the case name is printed when one does not.
    for (const Case& c : cases) EXPECT_THROW(fromBus(c.wire, mapper), MarshalError) << c.name;
    // fromBusList refuses a wire value that is not a list.
    EXPECT_THROW(fromBusList(QVariant::fromValue(QString("not a list")), mapper), MarshalError);
}
