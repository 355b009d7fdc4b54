/*
 * Exercises the process-wide ClassRegistry through createObject, registerClass, replaceClass and
 * the typed part calls. It checks that ProgIDs match whatever their letter case, and that a failed
 * creation raises CannotCreateObject with the ProgID as its source. Probe is a minimal Dispatch
 * that answers only Name, so a test can tell which factory built an object by the name it reports.
 * The registry is shared by every test, so each test unregisters what it registered before it
 * ends.
 */
#include <gtest/gtest.h>

#include <optional>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/MemberTable.h"

using namespace quorbel;

namespace {

// Answers only the Name member, whatever the invoke kind or arguments, and raises
// MemberNotSupported for any other name.
class Probe : public Dispatch {
  public:
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant>) override {
        // foldMemberName makes "Name", "NAME" and "name" all equal the folded literal here.
        if (foldMemberName(member) == "name")
            return name;
        throw AutomationError::standard(err::MemberNotSupported);
    }
    // The replacement test sets this per factory so nameOf shows which factory answered.
    std::string name = "probe";
};

// Calls createObject expecting a throw, checks that the error's source is the ProgID asked for,
// and returns the error number. It returns 0 when creation succeeded, so a comparison with
// CannotCreateObject then fails.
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
    // Unregistering under yet another casing still removes the class, so creation afterwards
    // fails.
    ClassRegistry::instance().unregisterClass("QUORBEL.testprobe");
    EXPECT_EQ(createError("Quorbel.TestProbe"), err::CannotCreateObject);
}

TEST(ClassRegistry, raises429WhenNothingCanBeCreated) {
    // A factory that returns a null DispatchPtr counts as unable to create and gives the same
    // error as an unknown ProgID.
    ClassRegistry::instance().registerClass("Quorbel.NoObject", [] { return DispatchPtr(); });
    // The trailing space makes a different name, so it must not reach the Quorbel.TestProbe
    // factory even while one is registered.
    for (const char* progId : {"Quorbel.Unknown", "", "Quorbel.NoObject", "Quorbel.TestProbe "})
        EXPECT_EQ(createError(progId), err::CannotCreateObject) << "[" << progId << "]";
    ClassRegistry::instance().unregisterClass("Quorbel.NoObject");
}

// A stand-in answers while it lives, the latest one first, and each gives back exactly its own
// place, whatever order they end in; the registered factory answers again after the last.
TEST(ClassRegistry, standInsAnswerWhileTheyLiveAndGiveTheirPlaceBack) {
    ClassRegistry& registry = ClassRegistry::instance();
    // Builds a factory whose Probe reports the given name; the captured pointer must outlive the
    // factory, which holds for these string literals.
    auto named = [](const char* name) {
        return [name]() -> DispatchPtr {
            auto probe = std::make_shared<Probe>();
            probe->name = name;
            return probe;
        };
    };
    // Creates through the public path, so it sees whatever currently answers for the ProgID.
    auto nameOf = [] { return createObject("Quorbel.TestProbe")->get("Name").toString(); };
    registry.registerClass("Quorbel.TestProbe", named("registered"));
    {
        // replaceClass returns a guard whose lifetime keeps the replacement active; the optional
        // lets the test end the first guard while the second still lives.
        auto first = std::make_optional(registry.replaceClass("quorbel.testprobe", named("first")));
        EXPECT_EQ(nameOf(), "first");
        auto second = registry.replaceClass("Quorbel.TestProbe", named("second"));
        EXPECT_EQ(nameOf(), "second");
        // One entry per name, in the spelling of the first replacement, although two replacements
        // are active.
        EXPECT_EQ(registry.replacedNames(), std::vector<std::string>{"quorbel.testprobe"});
        // Ending the older guard while the newer lives must leave the newer one answering.
        first.reset();
        EXPECT_EQ(nameOf(), "second");
    }
    EXPECT_EQ(nameOf(), "registered");
    EXPECT_TRUE(registry.replacedNames().empty());
    registry.unregisterClass("Quorbel.TestProbe");

    // A stand-in for a name nobody registered ends with it.
    { auto only = registry.replaceClass("Quorbel.TestProbe", named("only")); }
    EXPECT_EQ(createError("Quorbel.TestProbe"), err::CannotCreateObject);
}

// A part is made as the interface it was registered as; asked for as another, it is not made.
TEST(ClassRegistry, makesAPartOnlyAsItsInterfaceAndASingleOnce) {
    struct Engine {
        virtual ~Engine() = default;
    };
    ClassRegistry& registry = ClassRegistry::instance();
    int made = 0;
    // single wraps the factory so it runs once and the same Engine is handed out afterwards; made
    // counts the runs.
    registry.registerPart<Engine>("Quorbel.TestPart", ClassRegistry::single<Engine>([&] {
                                      ++made;
                                      return std::make_shared<Engine>();
                                  }));
    auto a = registry.createPart<Engine>("Quorbel.TestPart");
    // Part lookup also ignores case, and it returns the cached instance rather than calling the
    // factory again.
    EXPECT_EQ(registry.createPart<Engine>("QUORBEL.TESTPART"), a);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(createError("Quorbel.TestPart"), err::CannotCreateObject);  // not a Dispatch
    auto standIn = std::make_shared<Engine>();
    {
        // replacePart takes a ready instance rather than a factory, and returns it while the guard
        // lives.
        auto replaced = registry.replacePart<Engine>("Quorbel.TestPart", standIn);
        EXPECT_EQ(registry.createPart<Engine>("Quorbel.TestPart"), standIn);
    }
    // Once the guard ends, the original single comes back, not a newly made one.
    EXPECT_EQ(registry.createPart<Engine>("Quorbel.TestPart"), a);
    registry.unregisterClass("Quorbel.TestPart");
}
