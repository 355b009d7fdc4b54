/*
 * Tests late-bound invocation through Dispatch and MemberTable. FakeHost routes every invokeMember
 * call through a static MemberTable that maps a name and invoke kind to a member function.
 * MarshallingProxy copies the arguments out and back around a forwarded call. The tests show that
 * by-reference writes reach the caller both directly and across that copying boundary, that an
 * omitted argument differs from an empty one, that member lookup ignores case, and that
 * FoldedNameMap folds letters only.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ErrorNumber.h"
#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "automation/FoldedNameMap.h"
#include "automation/MemberTable.h"
#include "automation/VariantArray.h"

using namespace quorbel;

namespace {

// A host-like object with by-reference members, an optional argument and an indexed property.
class FakeHost : public Dispatch {
  public:
    // Name and type pairs in creation order; FeatureQuery walks them backwards to list the newest
    // first.
    std::vector<std::pair<std::string, int16_t>> features{{"CIR1", 7}, {"PLN2", 5}, {"CIR3", 7}};
    // 18 rows by 4 columns behind the indexed property s; cellAt checks both indices against these
    // sizes.
    double cells[18][4] = {};

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override {
        // All dispatch goes through the table, which matches both name and kind and raises for
        // anything it lacks.
        return table().invoke(*this, member, kind, args);
    }

    static const MemberTable<FakeHost>& table() {
        // Each entry holds a name, an invoke kind, a handler and a dispid. The two s entries share
        // dispid 6 as the get and put halves of one property. The function-local static builds the
        // table once, on first use.
        static const MemberTable<FakeHost> members{
            {"FeatureQuery", InvokeKind::Method, &FakeHost::featureQuery, 1},
            {"GetFirstPosition", InvokeKind::Method, &FakeHost::getFirstPosition, 2},
            {"AppendTo", InvokeKind::Method, &FakeHost::appendTo, 3},
            {"Describe", InvokeKind::Method, &FakeHost::describe, 4},
            {"S0", InvokeKind::PropertyGet, [](FakeHost&, auto) { return Variant::i2(0); }, 5},
            {"s", InvokeKind::PropertyGet, &FakeHost::cell, 6},
            {"s", InvokeKind::PropertyPut, &FakeHost::setCell, 6},
        };
        return members;
    }

  private:
    // Fills the table passed by reference with the features of the allowed types, newest first.
    Variant featureQuery(std::span<Variant> args) {
        // The first argument is read as an array of allowed type codes.
        std::vector<Variant> allowed = argAt(args, 0).toArray()->toList();
        std::vector<std::pair<std::string, int16_t>> found;
        // Walking backwards gives newest first: with allowed {7}, CIR3 and then CIR1 are found.
        for (auto it = features.rbegin(); it != features.rend(); ++it)
            if (std::find(allowed.begin(), allowed.end(), Variant::i2(it->second)) != allowed.end())
                found.push_back(*it);
        // refArg gives a writable reference into the caller's argument, so the table replaces
        // whatever was passed there.
        refArg(args, 1) = VariantArray::featureTable(found);
        // The count found, e.g. 2 for type 7 and 0 for type 1.
        return static_cast<int>(found.size());
    }

    Variant getFirstPosition(std::span<Variant> args) {
        // All three arguments are written through refArg; the omitted-argument test shows that
        // leaving any of them out raises ArgumentNotOptional.
        refArg(args, 0) = 1.5;
        refArg(args, 1) = -2.0;
        refArg(args, 2) = 3.25;
        return Variant();
    }

    // Grows the caller's own list in place.
    Variant appendTo(std::span<Variant> args) {
        // toArray shares the caller's array, so growing it here grows the caller's own list.
        auto list = refArg(args, 0).toArray();
        // For {"a"} the upper bound goes from 0 to 1, and "b" lands at index 1.
        list->redimPreserve(list->upperBound() + 1);
        list->at({list->upperBound()}) = argAt(args, 1);
        return Variant();
    }

    Variant describe(std::span<Variant> args) {
        const Variant& v = argAt(args, 0);
        // isMissing is tested first because an omitted argument is not empty; the empty-list case
        // shows that argAt past the end also reads as missing.
        return v.isMissing() ? "missing" : v.isEmpty() ? "empty" : v.toString();
    }

    // Shared by the get and put handlers, so both check rows 0..17 and columns 0..3 and raise
    // SubscriptOutOfRange otherwise.
    double& cellAt(std::span<Variant> args) {
        int16_t row = argAt(args, 0).toInt16();
        int16_t column = argAt(args, 1).toInt16();
        if (row < 0 || row > 17 || column < 0 || column > 3)
            throw AutomationError::standard(err::SubscriptOutOfRange, "FakeHost");
        return cells[row][column];
    }
    Variant cell(std::span<Variant> args) { return cellAt(args); }
    Variant setCell(std::span<Variant> args) {
        // The value follows the two indices, so put("S", 3, 1, 2.5) writes cells[3][1].
        cellAt(args) = argAt(args, 2).toDouble();
        return Variant();
    }
};

// Stands in for the bus bridge: the callee sees copies of the arguments, and what it wrote is
// copied back into the caller's, as a remote call marshals them.
class MarshallingProxy : public Dispatch {
  public:
    explicit MarshallingProxy(DispatchPtr target) : target_(std::move(target)) {}

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override {
        std::vector<Variant> sent;
        // Arrays are cloned on the way in, so the target never holds the caller's array; other
        // values are passed as they are.
        for (const Variant& a : args) sent.push_back(copyOf(a));
        Variant result = target_->invoke(member, kind, sent);
        // Every argument is copied back, changed or not, and that is what delivers by-reference
        // results such as the grown list.
        for (size_t i = 0; i < args.size(); ++i) args[i] = copyOf(sent[i]);
        // The result is cloned too, so a returned array is not shared with the target.
        return copyOf(result);
    }

  private:
    static Variant copyOf(const Variant& v) {
        // Only arrays need cloning, because copying a Variant shares its array.
        return v.isArray() ? Variant(v.toArray()->clone()) : v;
    }
    DispatchPtr target_;
};

// One by-reference call: the member, the arguments the caller passes, and a check run on the
// result and the arguments afterwards.
struct ByRefCase {
    const char* what;
    std::string member;
    std::vector<Variant> args;
    std::function<void(const Variant& result, const std::vector<Variant>& args)> expect;
};

// Built fresh on each call, so each target starts from unwritten arguments.
std::vector<ByRefCase> byRefCases() {
    return {
        {"numbers filled",
         "GetFirstPosition",
         {0.0, 0.0, 0.0},
         [](const Variant&, const std::vector<Variant>& a) {
             EXPECT_DOUBLE_EQ(a[0].toDouble(), 1.5);
             EXPECT_DOUBLE_EQ(a[1].toDouble(), -2.0);
             EXPECT_DOUBLE_EQ(a[2].toDouble(), 3.25);
         }},
        {"feature table filled",
         "FeatureQuery",
         {VariantArray::fromList({Variant::i2(7)}), Variant()},
         [](const Variant& n, const std::vector<Variant>& a) {
             ASSERT_EQ(n.toInt32(), 2);
             auto t = a[1].toArray();
             // Names sit in row 0 and types in row 1, one column per feature; two features give an
             // upper bound of 1 in dimension 2.
             EXPECT_EQ(t->upperBound(2), 1);
             EXPECT_EQ((*t)(0, 0).toString(), "CIR3");  // newest first
             EXPECT_EQ((*t)(0, 1).toString(), "CIR1");
             EXPECT_EQ((*t)(1, 0).toInt16(), 7);
         }},
        {"no feature of the types",
         "FeatureQuery",
         {VariantArray::fromList({Variant::i2(1)}), Variant()},
         [](const Variant& n, const std::vector<Variant>& a) {
             EXPECT_EQ(n.toInt32(), 0);
             // No match still yields a table, one with no columns: upper bound -1.
             EXPECT_EQ(a[1].toArray()->upperBound(2), -1);
         }},
        {"caller's array grown",
         "AppendTo",
         {VariantArray::fromList({"a"}), "b"},
         [](const Variant&, const std::vector<Variant>& a) {
             EXPECT_EQ(a[0].toArray()->toList(), (std::vector<Variant>{"a", "b"}));
         }},
    };
}

}  // namespace

TEST(Dispatch, calleeWritesIntoArgumentsPassedByReference) {
    auto host = std::make_shared<FakeHost>();
    // The same cases run directly and through the proxy, to show the results survive the
    // copy-back.
    const DispatchPtr targets[] = {host, std::make_shared<MarshallingProxy>(host)};
    for (const DispatchPtr& target : targets) {
        // c is taken by value, and byRefCases runs once per target, so every call writes into
        // fresh arguments.
        for (ByRefCase c : byRefCases()) {
            SCOPED_TRACE(std::string(c.what) + (target == host ? "" : " through a proxy"));
            Variant result = target->invoke(c.member, InvokeKind::Method, c.args);
            c.expect(result, c.args);
        }
    }
}

TEST(Dispatch, tellsAnOmittedArgumentFromAnEmptyOne) {
    auto host = std::make_shared<FakeHost>();
    // An empty list and an explicit Variant::missing() both read as omitted; Variant() is empty,
    // while "" and 0 are ordinary values.
    const std::pair<std::vector<Variant>, const char*> cases[] = {
        {{}, "missing"}, {{Variant::missing()}, "missing"}, {{Variant()}, "empty"}, {{""}, ""},
        {{0}, "0"},
    };
    for (auto [args, expected] : cases)
        EXPECT_EQ(host->invoke("Describe", InvokeKind::Method, args).toString(), expected);
    EXPECT_FALSE(Variant::missing() == Variant());

    // A by-reference argument cannot be left out.
    std::vector<Variant> none;
    std::vector<Variant> missing{Variant::missing(), Variant::missing(), Variant::missing()};
    EXPECT_EQ(
        test::ErrorNumberOf([&] { host->invoke("GetFirstPosition", InvokeKind::Method, none); }),
        err::ArgumentNotOptional);
    EXPECT_EQ(
        test::ErrorNumberOf([&] { host->invoke("GetFirstPosition", InvokeKind::Method, missing); }),
        err::ArgumentNotOptional);
}

TEST(MemberTable, findsMembersWhateverTheCase) {
    auto host = std::make_shared<FakeHost>();
    for (const char* name : {"S0", "s0"}) EXPECT_EQ(host->get(name).toInt16(), 0) << name;
    for (const char* name : {"Describe", "DESCRIBE", "describe", "dEsCrIbE"})
        EXPECT_EQ(host->call(name, "x").toString(), "x") << name;
    // dispid lookup also folds case, and it gives nullopt for an unknown name.
    EXPECT_EQ(FakeHost::table().dispid("featurequery"), 1);
    EXPECT_EQ(FakeHost::table().dispid("Nope"), std::nullopt);
}

// Names of every length around the eight bytes the hash takes at a time, in other cases; and
// names that differ only in bit 0x20 of a byte that is not a letter, which are other names.
TEST(FoldedNameMap, findsANameWhateverItsCaseAndNothingElse) {
    FoldedNameMap<int> map;
    const std::vector<std::pair<std::string, std::string>> sameNames{
        {"s", "S"},
        {"Describe", "DESCRIBE"},
        {"FeatureQuery", "featureQUERY"},
        {"InternalSendCommand", "internalsendcommand"},
        {"HostContext.CommandPost", "HOSTCONTEXT.commandpost"},
        {"Tavrine.Tavrine.GetFirstPosition", "tavrine.TAVRINE.getfirstposition"},
    };
    for (const auto& [name, other] : sameNames) {
        // entryOf inserts a zero entry if absent and returns it; the second spelling must reach
        // the same entry, so it ends at 2.
        ++entryOf(map, name);
        ++entryOf(map, other);
        EXPECT_EQ(map.count(other), 1u) << other;
        EXPECT_EQ(map.find(other)->second, 2) << other;
        // A longer name must not match the stored one.
        EXPECT_EQ(map.count(name + "x"), 0u) << name;
    }
    // One entry per pair, since each pair is one name.
    EXPECT_EQ(map.size(), sameNames.size());
    const std::vector<std::pair<std::string, std::string>> otherNames{
        {"A[", "A{"},
        {"Get@", "get`"},
        {"Field_1", "Field\1771"},            // DEL, octal 177
        {"CB 1", std::string("CB\0001", 4)},  // NUL, octal 000
    };
    for (const auto& [name, other] : otherNames) {
        // Only the first of each pair is inserted, so finding the second would mean a non-letter
        // byte had been folded.
        ++entryOf(map, name);
        EXPECT_EQ(map.count(other), 0u) << name;
    }
}

TEST(MemberTable, callsAPropertyGetAsAMethod) {
    auto host = std::make_shared<FakeHost>();
    // A property get can be called as a method, so call reaches S0's getter.
    EXPECT_EQ(host->call("S0").toInt16(), 0);
    // The put reaches s although it is spelled S here.
    host->put("S", 3, 1, 2.5);
    EXPECT_DOUBLE_EQ(host->call("s", 3, 1).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(host->get("s", 3, 1).toDouble(), 2.5);
    // Row 18 is one past the last row.
    EXPECT_EQ(test::ErrorNumberOf([&] { host->get("s", 18, 1); }), err::SubscriptOutOfRange);
}

TEST(MemberTable, raises438ForWhatTheClassDoesNotHave) {
    auto host = std::make_shared<FakeHost>();
    // Unknown names, puts to a get-only property and to a method, the empty name, and a name with
    // a trailing space: none has a member of that kind.
    const std::pair<const char*, InvokeKind> cases[] = {
        {"Nope", InvokeKind::Method},    {"Nope", InvokeKind::PropertyGet},
        {"S0", InvokeKind::PropertyPut}, {"Describe", InvokeKind::PropertyPut},
        {"", InvokeKind::Method},        {"S0 ", InvokeKind::PropertyGet},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        std::vector<Variant> args{1};
        try {
            host->invoke(name, kind, args);
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), err::MemberNotSupported);
            // The description is the standard text that goes with MemberNotSupported.
            EXPECT_EQ(e.description(), "Object doesn't support this property or method");
        }
    }
}
