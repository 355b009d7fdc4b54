/*
 * Exercises the reference host's automation objects (HostContext, CommonData, FeatureLibrary,
 * ContextServer) by calling their members by name through invoke, get, put and call, and checking
 * the results, error numbers and output arguments. Every object is built over a HostModel made
 * from a HostConfig, so each test sets up the configuration first and then reads back both the
 * object's answers and the model's record of calls. The feature-query tests depend on
 * sampleConfig's newest-first order. The registration test checks that createObject works only
 * while the model passed to registerReferenceHost is still alive.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CommonData.h"
#include "ContextServer.h"
#include "ErrorNumber.h"
#include "FeatureLibrary.h"
#include "HostContext.h"
#include "HostFeatures.h"
#include "ReferenceHost.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/VariantArray.h"

using namespace quorbel;

namespace {

// Type codes here are PNT3 1, PLN1 2, CIR1 4, PNT2 1, LIN1 3, PNT1 1; the query tests below filter
// this list and expect matches in exactly this order.
HostConfig sampleConfig() {
    HostConfig c;
    // Newest first.
    c.features = {test::MakeFeature("PNT3", 1), test::MakeFeature("PLN1", 2),
                  test::MakeFeature("CIR1", 4), test::MakeFeature("PNT2", 1),
                  test::MakeFeature("LIN1", 3), test::MakeFeature("PNT1", 1)};
    return c;
}

// The feature-query members take their allowed type codes as an array Variant in the first
// argument.
Variant typeList(std::vector<Variant> codes) {
    return VariantArray::fromList(std::move(codes));
}

}  // namespace

// Allowing types 1 and 4 keeps PNT3, CIR1, PNT2 and PNT1 and drops PLN1 and LIN1. The count is
// therefore 4, and the table has upper bound 1 in the first dimension (name, type) and 3 in the
// second (four features).
TEST(HostContext, featureQueryFillsTableWithAllowedTypesNewestFirst) {
    auto model = std::make_shared<HostModel>(sampleConfig());
    auto ctx = std::make_shared<HostContext>(model);

    // The second argument starts empty; FeatureQuery writes the table back into args[1], so the
    // arguments must be a mutable vector.
    std::vector<Variant> args{typeList({Variant::i2(1), Variant::i2(4)}), Variant()};
    EXPECT_EQ(ctx->invoke("FeatureQuery", InvokeKind::Method, args).toInt32(), 4);
    auto table = args[1].toArray();
    ASSERT_EQ(table->dimensions(), 2);
    EXPECT_EQ(table->upperBound(1), 1);
    EXPECT_EQ(table->upperBound(2), 3);
    const char* names[] = {"PNT3", "CIR1", "PNT2", "PNT1"};
    const int16_t types[] = {1, 4, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((*table)(0, i).toString(), names[i]);
        EXPECT_EQ((*table)(1, i).toInt16(), types[i]);
    }

    // With no feature of type 13 the count is 0, and the output is still a table, with second
    // upper bound -1, rather than an untouched argument.
    std::vector<Variant> none{typeList({Variant::i2(13)}), Variant()};
    EXPECT_EQ(ctx->invoke("FeatureQuery", InvokeKind::Method, none).toInt32(), 0);
    EXPECT_EQ(none[1].toArray()->upperBound(2), -1);
}

TEST(HostContext, featureGetLastGivesTheNewestAllowedFeatureAsAPair) {
    auto ctx = std::make_shared<HostContext>(std::make_shared<HostModel>(sampleConfig()));

    // Scanning newest first, CIR1 (type 4) comes before LIN1 (type 3), so the pair is CIR1 and 4,
    // and the return is non-zero.
    std::vector<Variant> args{typeList({Variant::i2(3), Variant::i2(4)}), Variant()};
    EXPECT_NE(ctx->invoke("FeatureGetLast", InvokeKind::Method, args).toInt16(), 0);
    std::vector<Variant> pair = args[1].toArray()->toList();
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0].toString(), "CIR1");
    EXPECT_EQ(pair[1].toInt16(), 4);

    // When nothing matches, FeatureGetLast returns 0 and leaves the output argument as it was,
    // unlike FeatureQuery.
    std::vector<Variant> none{typeList({Variant::i2(7)}), Variant("untouched")};
    EXPECT_EQ(ctx->invoke("FeatureGetLast", InvokeKind::Method, none).toInt16(), 0);
    EXPECT_EQ(none[1].toString(), "untouched");
}

// Each property returns the matching HostConfig field unchanged.
TEST(HostContext, servesTheConfiguredHostValues) {
    HostConfig c;
    c.language = 1031;
    c.sessionProperties = {{"TOUCHSCREEN", "maybe"}, {"LARGEFORMAT", true}};
    c.hostMlbVersion = "2.5";
    c.programInformationFile = "/tmp/part.pif";
    c.userKey = "Users\\Anna";
    c.commonDataProcess = 77;
    c.commonDataHandle = "H";
    auto ctx = std::make_shared<HostContext>(std::make_shared<HostModel>(c));

    EXPECT_EQ(ctx->get("Language").toInt32(), 1031);
    // The key is stored as LARGEFORMAT but looked up as largeformat, so SessionProperty matches
    // names regardless of case.
    EXPECT_EQ(ctx->get("SessionProperty", "largeformat").toBool(), true);
    EXPECT_EQ(ctx->get("SessionProperty", "TOUCHSCREEN").toString(), "maybe");
    // An unconfigured session property yields an empty Variant, not an error.
    EXPECT_TRUE(ctx->get("SessionProperty", "OTHER").isEmpty());
    EXPECT_EQ(ctx->get("HostMlbVersion").toString(), "2.5");
    EXPECT_EQ(ctx->get("ProgramInformationFile").toString(), "/tmp/part.pif");
    EXPECT_EQ(ctx->get("UserKey").toString(), "Users\\Anna");
    EXPECT_EQ(ctx->get("CommonDataProcess").toInt32(), 77);
    EXPECT_EQ(ctx->get("CommonDataHandle").toString(), "H");
    // Any member name the object does not know raises MemberNotSupported.
    EXPECT_EQ(test::ErrorNumberOf([&] { ctx->call("NoSuchMember"); }), err::MemberNotSupported);
}

// Each assignment is appended to model->accumulators rather than replacing the previous one.
TEST(HostContext, keepsEveryAssignedInstructionAccumulator) {
    auto model = std::make_shared<HostModel>();
    auto ctx = std::make_shared<HostContext>(model);
    ctx->put("InstructionAccumulator",
             VariantArray::fromList({Variant::i2(3), "ConstructSPH1", "CB INTERNAL"}));
    ctx->put("InstructionAccumulator", VariantArray::fromList({Variant::i2(3), "ConstructX"}));

    ASSERT_EQ(model->accumulators.size(), 2u);
    // accumulatorTexts renders each element as text, so the two-byte integer 3 becomes "3".
    EXPECT_EQ(model->accumulatorTexts(0),
              (std::vector<std::string>{"3", "ConstructSPH1", "CB INTERNAL"}));
    // In the call record a put is shown as "Object.Member = value", with strings quoted and arrays
    // in brackets.
    EXPECT_EQ(model->calls.front().describe(),
              "HostContext.InstructionAccumulator = [3, \"ConstructSPH1\", \"CB INTERNAL\"]");
    // A non-array value is refused with TypeMismatch.
    EXPECT_EQ(test::ErrorNumberOf([&] { ctx->put("InstructionAccumulator", "not an array"); }),
              err::TypeMismatch);
}

// Initialize succeeds only when commonDataOpens is set and the pair equals the default
// configuration's process and handle (4711 and 1). Integers of another width are accepted, the
// string "4711" is not, and a wrong handle or commonDataOpens false refuses even a matching pair.
TEST(CommonData, opensOnlyWithTheHostsProcessAndHandle) {
    struct Case {
        Variant process, handle;
        bool opens;
        bool expected;
    } cases[] = {
        {4711, 1, true, true},
        {Variant::i2(4711), Variant::i2(1), true, true},  // converted on the way
        {4711, 2, true, false},
        {"4711", 1, true, false},
        {4711, 1, false, false},
    };
    // Each case gets a fresh configuration and model, so one case's open state cannot carry into
    // the next.
    for (const Case& c : cases) {
        HostConfig cfg;
        cfg.commonDataOpens = c.opens;
        auto md = std::make_shared<CommonData>(std::make_shared<HostModel>(cfg));
        EXPECT_EQ(md->call("Initialize", c.process, c.handle).toBool(), c.expected);
        // isOpen must agree with what Initialize returned.
        EXPECT_EQ(md->isOpen(), c.expected);
    }
}

TEST(CommonData, servesStatusReportTableAndSettingsOnceOpen) {
    HostConfig cfg;
    cfg.lastSequenceNumber = 12;
    cfg.linearDecimals = 3;
    cfg.angularDecimals = 1;
    cfg.s1 = 3;
    cfg.s3 = 9;
    cfg.limitTolerancing = true;
    cfg.dataAddress = 1234;
    cfg.reportTable.at(5, 0) = 20.5;
    auto model = std::make_shared<HostModel>(cfg);
    auto md = std::make_shared<CommonData>(model);

    // Properties are refused with InvalidCall until Initialize has succeeded.
    EXPECT_EQ(test::ErrorNumberOf([&] { md->get("S0"); }), err::InvalidCall);  // not open yet
    ASSERT_TRUE(md->call("Initialize", 4711, 1).toBool());

    // S0 and S4 are set on the model after CommonData was built, and get returns these new values.
    model->s0 = 3;
    model->s4 = 8;
    EXPECT_EQ(md->get("S0").toInt16(), 3);
    EXPECT_EQ(md->get("S4").toInt16(), 8);
    // S6A is indexed: 0 gives lastSequenceNumber (12), 1 linearDecimals (3), 2 angularDecimals
    // (1), and 3 is out of range.
    EXPECT_EQ(md->get("S6A", Variant::i2(0)).toInt16(), 12);
    EXPECT_EQ(md->get("S6A", Variant::i2(1)).toInt16(), 3);
    EXPECT_EQ(md->get("S6A", Variant::i2(2)).toInt16(), 1);
    EXPECT_EQ(test::ErrorNumberOf([&] { md->get("S6A", Variant::i2(3)); }),
              err::SubscriptOutOfRange);
    // Member names are matched case-insensitively here as well: s1 and s3 read cfg.s1 and cfg.s3.
    EXPECT_EQ(md->get("s1").toInt16(), 3);
    EXPECT_EQ(md->get("s3").toInt16(), 9);
    EXPECT_TRUE(md->get("LimitTolerancing").toBool());
    EXPECT_FALSE(md->get("MMCTolerancing").toBool());
    EXPECT_EQ(md->get("DataAddress").toInt32(), 1234);

    // "s" takes row then column. The value configured at (5, 0) is read back, and a put lands in
    // model->report, so the configured reportTable seeds the model's report. Row 18 and column 6
    // both lie outside the table.
    EXPECT_EQ(md->get("s", Variant::i2(5), Variant::i2(0)).toDouble(), 20.5);
    md->put("s", Variant::i2(5), Variant::i2(1), 20.25);
    EXPECT_EQ(model->report.at(5, 1), 20.25);
    EXPECT_EQ(test::ErrorNumberOf([&] { md->get("s", Variant::i2(18), Variant::i2(0)); }),
              err::SubscriptOutOfRange);
    EXPECT_EQ(test::ErrorNumberOf([&] { md->put("s", Variant::i2(0), Variant::i2(6), 1.0); }),
              err::SubscriptOutOfRange);
}

TEST(FeatureLibrary, answersWithTheFeatureComputedLast) {
    HostConfig cfg;
    cfg.featureLibrary.ready = false;
    cfg.featureLibrary.autoMode = true;
    cfg.featureLibrary.activePlane = "ZX";
    cfg.featureLibrary.firstPosition = {1, 2, 3};
    cfg.featureLibrary.direction = {0, 1, 0};
    cfg.featureLibrary.diameter2 = 7.5;
    auto fl = std::make_shared<FeatureLibrary>(std::make_shared<HostModel>(cfg));

    // Initialize returns the configured ready flag, false here.
    EXPECT_FALSE(fl->call("Initialize").toBool());
    EXPECT_TRUE(fl->get("AutoMode").toBool());
    EXPECT_FALSE(fl->get("TeachMode").toBool());
    EXPECT_FALSE(fl->get("TypeIsStepCylinder").toBool());
    EXPECT_EQ(fl->get("ActivePlane").toString(), "ZX");
    EXPECT_EQ(fl->get("Diameter2").toDouble(), 7.5);

    // The three by-reference arguments are overwritten by each Get call, so one vector is reused
    // for both queries.
    std::vector<Variant> xyz{0.0, 0.0, 0.0};
    fl->invoke("GetFirstPosition", InvokeKind::Method, xyz);
    EXPECT_EQ(xyz, (std::vector<Variant>{1.0, 2.0, 3.0}));
    fl->invoke("GetDirectionVector", InvokeKind::Method, xyz);
    EXPECT_EQ(xyz, (std::vector<Variant>{0.0, 1.0, 0.0}));
    // GetThirdPosition needs three output arguments; passing two raises ArgumentNotOptional.
    std::vector<Variant> tooFew{0.0, 0.0};
    EXPECT_EQ(
        test::ErrorNumberOf([&] { fl->invoke("GetThirdPosition", InvokeKind::Method, tooFew); }),
        err::ArgumentNotOptional);
}

// The four cases cover every combination of the two flags. Each name yields an object only when
// its flag is set, and an unknown name never does.
TEST(ContextServer, returnsAContextOnlyForTheConfiguredNames) {
    struct Case {
        bool online, offline;
        bool onlineFound, offlineFound;
    } cases[] = {{false, false, false, false},
                 {true, false, true, false},
                 {false, true, false, true},
                 {true, true, true, true}};
    for (const Case& c : cases) {
        HostConfig cfg;
        cfg.onlineContext = c.online;
        cfg.offlineContext = c.offline;
        auto server = std::make_shared<ContextServer>(std::make_shared<HostModel>(cfg));
        EXPECT_EQ(server->call("GetContext", "Lumbrel\\Online").hasObject(), c.onlineFound);
        EXPECT_EQ(server->call("GetContext", "Lumbrel\\Offline").hasObject(), c.offlineFound);
        EXPECT_FALSE(server->call("GetContext", "Lumbrel\\Elsewhere").hasObject());
    }
}

TEST(ReferenceHost, registersItsObjectsUnderTheirProgIdsWhileTheModelLives) {
    auto model = std::make_shared<HostModel>();
    // Both spellings of the Quessor ProgId are registered, since both must create an object.
    registerReferenceHost(model);
    for (const char* progId : {"Tavrine.Tavrine", "QUESSOR.QUESSOR", "Quessor.Quessor",
                               "Brennoch.Application", "Tressik.Measure"}) {
        SCOPED_TRACE(progId);
        EXPECT_NE(createObject(progId), nullptr);
    }
    // Every object created for the model reports into the same record.
    createObject("Tavrine.Tavrine")->call("Initialize", 4711, 1);
    EXPECT_EQ(model->callsTo("Tavrine.Tavrine", "Initialize").size(), 1u);

    // Registration does not keep the model alive: once this last reference is dropped, creation
    // raises CannotCreateObject.
    model.reset();
    EXPECT_EQ(test::ErrorNumberOf([] { createObject("Tavrine.Tavrine"); }),
              err::CannotCreateObject);
    // Unregistering with a default configuration removes the registrations, so later tests see a
    // clean registry.
    unregisterReferenceHost(HostConfig{});
    EXPECT_FALSE(ClassRegistry::instance().isRegistered("Brennoch.Application"));
}

TEST(ReferenceHost, recordsEveryCallWithItsArgumentsResultAndError) {
    HostConfig cfg = sampleConfig();
    // This rule makes S4 on Tavrine.Tavrine raise error 1001 with the given description; the
    // nullopt field is left unset.
    cfg.raises.push_back({"Tavrine.Tavrine", "S4", std::nullopt, 1001, "no feature"});
    auto model = std::make_shared<HostModel>(cfg);
    auto ctx = std::make_shared<HostContext>(model);
    auto md = std::make_shared<CommonData>(model);

    ctx->get("language");
    Variant process = ctx->get("CommonDataProcess");
    Variant handle = ctx->get("CommonDataHandle");
    // The process and handle read from the context are passed straight to Initialize, which the
    // record shows as (4711, 1).
    md->call("Initialize", process, handle);
    md->get("s0");
    try {
        md->get("S4");
        FAIL() << "S4 should raise";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 1001);
        EXPECT_EQ(e.description(), "no feature");
    }

    std::vector<std::string> described;
    for (const HostCall& c : model->calls) described.push_back(c.describe());
    // The record uses each member's canonical spelling (Language, S0) whatever case the caller
    // used, and names CommonData calls as Tavrine.Tavrine. It also records the failing S4 call.
    EXPECT_EQ(described, (std::vector<std::string>{
                             "HostContext.Language",
                             "HostContext.CommonDataProcess",
                             "HostContext.CommonDataHandle",
                             "Tavrine.Tavrine.Initialize(4711, 1)",
                             "Tavrine.Tavrine.S0",
                             "Tavrine.Tavrine.S4",
                         }));
    // Results are stored as text: the default language is "1033" and a true boolean is "True".
    EXPECT_EQ(model->calls[0].result, "1033");
    EXPECT_EQ(model->calls[3].result, "True");
    EXPECT_EQ(model->calls[4].kind, InvokeKind::PropertyGet);
    EXPECT_EQ(model->calls[5].error, 1001);
    // error is set only for calls that raised.
    EXPECT_FALSE(model->calls[4].error.has_value());
}
