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
    using C = CommonData;
    using M = MemberTable<C>;
    static const M t{
        M::method("Initialize", &C::initialize),
        M::getter("S0", &C::s0),
        M::getter("S4", &C::s4),
        M::getter("S6A", &C::sixA),
        M::getter("s", &C::reportValue),
        M::putter("s", &C::setReportValue),
        M::getter("s1", &C::s1),
        M::getter("s3", &C::s3),
        M::getter("LimitTolerancing", &C::limitTolerancing),
        M::getter("MMCTolerancing", &C::mmcTolerancing),
        M::getter("DataAddress", &C::dataAddress),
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

bool CommonData::initialize(const Variant& process, const Variant& handle) {
    const HostConfig& cfg = model_->config;
    open_ = cfg.commonDataOpens && sameValue(process, cfg.commonDataProcess) &&
            sameValue(handle, cfg.commonDataHandle);
    return open_;
}

HostModel& CommonData::data() const {
    if (!open_)
        throw AutomationError(err::InvalidCall, ProgId, "The common data is not open");
    return *model_;
}

int16_t CommonData::sixA(int16_t index) const {
    const HostModel& m = data();
    switch (index) {
        case 0:
            return m.lastSequenceNumber;
        case 1:
            return m.config.linearDecimals;
        case 2:
            return m.config.angularDecimals;
        default:
            throw AutomationError::standard(err::SubscriptOutOfRange, ProgId);
    }
}

void CommonData::setReportValue(int16_t row, int16_t column, double value) {
    reportCell(row, column) = value;
    data().reportChanged();
}

double& CommonData::reportCell(int16_t row, int16_t column) const {
    HostModel& m = data();
    if (!ReportTable::contains(row, column))
        throw AutomationError::standard(err::SubscriptOutOfRange, ProgId);
    return m.report.at(row, column);
}

}  // namespace quorbel
