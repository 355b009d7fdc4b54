/*
 * Answers the report dialog's automation members from a prepared outcome, counting Invoke calls
 * and recording the last mode. Invoke may run a nested event loop so that a host call such as
 * Terminate can arrive while the report is open. A Terminate makes Invoke return 2 instead of the
 * prepared result.
 */
#include "ScriptedReport.h"

#include <QEventLoop>
#include <QTimer>

#include "automation/MemberTable.h"
#include "automation/VariantArray.h"

namespace quorbel {

Variant ScriptedReport::invokeMember(std::string_view member, InvokeKind kind,
                                     std::span<Variant> args) {
    using R = ScriptedReport;
    using M = MemberTable<R>;
    // The table is static, so it is built once and shared by every instance. It holds member
    // pointers, so each call binds to *this.
    static const M table{
        M::method("Invoke", &R::Invoke),      M::method("Terminate", &R::Terminate),
        M::putter("Enabled", &R::setEnabled), M::getter("Enabled", &R::enabled),
        M::method("SetFocus", &R::SetFocus),
    };
    return table.invoke(*this, member, kind, args);
}

void ScriptedReport::Terminate() {
    terminated_ = true;
    if (openLoop_)
        openLoop_->quit();
}

int16_t ScriptedReport::Invoke(int16_t mode, const Variant&, Variant& featureName, bool, bool,
                               const Variant&, const Variant&, Variant* commands) {
    ++invocations_;
    lastMode_ = mode;
    if (outcome_.whileOpen) {
        // Stay open for one turn of the event loop so the host's call arrives meanwhile.
        QEventLoop loop;
        openLoop_ = &loop;
        QTimer::singleShot(0, &loop, [this, &loop] {
            outcome_.whileOpen();
            loop.quit();
        });
        loop.exec();
        openLoop_ = nullptr;
    }
    // This is checked after the loop. A Terminate during whileOpen returns Cancel (2) and leaves
    // featureName and commands untouched.
    if (terminated_)
        return 2;
    featureName = outcome_.name;
    if (!outcome_.noInstructionList) {
        if (!commands)
            throw AutomationError::standard(err::ArgumentNotOptional);
        std::vector<Variant> list(outcome_.instructions.begin(), outcome_.instructions.end());
        *commands = Variant(VariantArray::fromList(std::move(list)));
    }
    return outcome_.result;
}

}  // namespace quorbel
