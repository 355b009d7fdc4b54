#include "CommonData.h"

#include "RecordedDispatch.h"
#include "automation/AutomationError.h"

namespace quorbel {

namespace {

// The values arrive as the host context gave them, possibly converted on the way (16-bit
// against 32-bit): compare numbers by value and anything else by text.
bool sameValue(const Variant& a, const Variant& b) {
    if (a.isNumeric() && b.isNumeric())
        return a.toDouble() == b.toDouble();
    if (a.type() != b.type())
        return false;
    return a == b;
}

}  // namespace

const MemberTable<CommonData>& CommonData::table() {
    using K = InvokeKind;
    static const MemberTable<CommonData> t{
        {"Initialize", K::Method, [](CommonData& c, auto a) { return c.initialize(a); }},
        {"S0", K::PropertyGet, [](CommonData& c, auto) { return Variant::i2(c.data().s0); }},
        {"S4", K::PropertyGet, [](CommonData& c, auto) { return Variant::i2(c.data().s4); }},
        {"S6A", K::PropertyGet, [](CommonData& c, auto a) { return c.sixA(a); }},
        {"s", K::PropertyGet, [](CommonData& c, auto a) { return Variant(c.reportCell(a)); }},
        {"s", K::PropertyPut,
         [](CommonData& c, auto a) {
             double value = refArg(a, 2).toDouble();
             c.reportCell(a) = value;
             c.data().reportChanged();
             return Variant();
         }},
        {"s1", K::PropertyGet, [](CommonData& c, auto) { return Variant::i2(c.data().config.s1); }},
        {"s3", K::PropertyGet, [](CommonData& c, auto) { return Variant::i2(c.data().config.s3); }},
        {"LimitTolerancing", K::PropertyGet,
         [](CommonData& c, auto) { return Variant::vbool(c.data().config.limitTolerancing); }},
        {"MMCTolerancing", K::PropertyGet,
         [](CommonData& c, auto) { return Variant::vbool(c.data().config.mmcTolerancing); }},
        {"DataAddress", K::PropertyGet,
         [](CommonData& c, auto) { return Variant::i4(c.data().config.dataAddress); }},
    };
    return t;
}

Variant CommonData::invokeMember(std::string_view member, InvokeKind kind,
                                 std::span<Variant> args) {
    // The report's graph preview reads DataAddress on every repaint, whose moments the window
    // system chooses: left out of the call log, which stays the same from run to run.
    if (kind == InvokeKind::PropertyGet && foldMemberName(member) == foldMemberName("DataAddress"))
        return table().invoke(*this, member, kind, args);
    return invokeRecorded(model_, ProgId, table(), *this, member, kind, args);
}

Variant CommonData::initialize(std::span<Variant> args) {
    const HostConfig& cfg = model_->config;
    open_ = cfg.commonDataOpens && sameValue(refArg(args, 0), cfg.commonDataProcess) &&
            sameValue(refArg(args, 1), cfg.commonDataHandle);
    return Variant::vbool(open_);
}

HostModel& CommonData::data() const {
    if (!open_)
        throw AutomationError(err::InvalidCall, ProgId, "The common data is not open");
    return *model_;
}

Variant CommonData::sixA(std::span<Variant> args) const {
    const HostModel& m = data();
    switch (refArg(args, 0).toInt16()) {
        case 0:
            return Variant::i2(m.lastSequenceNumber);
        case 1:
            return Variant::i2(m.config.linearDecimals);
        case 2:
            return Variant::i2(m.config.angularDecimals);
        default:
            throw AutomationError::standard(err::SubscriptOutOfRange, ProgId);
    }
}

double& CommonData::reportCell(std::span<Variant> args) const {
    HostModel& m = data();
    int row = refArg(args, 0).toInt16();
    int column = refArg(args, 1).toInt16();
    if (!ReportTable::contains(row, column))
        throw AutomationError::standard(err::SubscriptOutOfRange, ProgId);
    return m.report.at(row, column);
}

}  // namespace quorbel
