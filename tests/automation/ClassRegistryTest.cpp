#include <gtest/gtest.h>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/MemberTable.h"

using namespace quorbel;

namespace {

class Probe : public Dispatch {
  public:
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant>) override {
        if (foldMemberName(member) == "name")
            return "probe";
        throw AutomationError::standard(err::MemberNotSupported);
    }
};

int createError(std::string_view progId) {
    try {
        createObject(progId);
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.source(), progId);
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(ClassRegistry, createsByProgIdInAnyCase) {
    ClassRegistry::instance().registerClass("Quorbel.TestProbe",
                                            [] { return std::make_shared<Probe>(); });
    for (const char* progId : {"Quorbel.TestProbe", "QUORBEL.TESTPROBE", "quorbel.testprobe"}) {
        SCOPED_TRACE(progId);
        EXPECT_TRUE(ClassRegistry::instance().isRegistered(progId));
        DispatchPtr a = createObject(progId);
        DispatchPtr b = createObject(progId);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a, b);  // a new object per creation
        EXPECT_EQ(a->get("Name").toString(), "probe");
    }
    ClassRegistry::instance().unregisterClass("QUORBEL.testprobe");
    EXPECT_EQ(createError("Quorbel.TestProbe"), err::CannotCreateObject);
}

TEST(ClassRegistry, raises429WhenNothingCanBeCreated) {
    ClassRegistry::instance().registerClass("Quorbel.NoObject", [] { return DispatchPtr(); });
    for (const char* progId : {"Quorbel.Unknown", "", "Quorbel.NoObject", "Quorbel.TestProbe "})
        EXPECT_EQ(createError(progId), err::CannotCreateObject) << "[" << progId << "]";
    ClassRegistry::instance().unregisterClass("Quorbel.NoObject");
}
