#include "ScriptedReport.h"

#include <QEventLoop>
#include <QTimer>

#include "automation/MemberTable.h"
#include "automation/VariantArray.h"

namespace quorbel {

Variant ScriptedReport::invokeMember(std::string_view member, InvokeKind kind,
                                     std::span<Variant> args) {
    using R = ScriptedReport;
    using K = InvokeKind;
    using Args = std::span<Variant>;
    static const MemberTable<R> table{
        {"Invoke", K::Method, [](R& r, Args a) { return r.Invoke(a); }},
        {"Terminate", K::Method,
         [](R& r, Args) {
             r.terminated_ = true;
             if (r.openLoop_)
                 r.openLoop_->quit();
             return Variant();
         }},
        {"Enabled", K::PropertyPut,
         [](R& r, Args a) {
             r.enabled_ = argAt(a, 0).toBool();
             return Variant();
         }},
        {"Enabled", K::PropertyGet, [](R& r, Args) { return Variant(r.enabled_); }},
        {"SetFocus", K::Method, [](R&, Args) { return Variant(); }},
    };
    return table.invoke(*this, member, kind, args);
}

Variant ScriptedReport::Invoke(std::span<Variant> args) {
    ++invocations_;
    lastMode_ = argAt(args, 0).toInt16();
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
    if (terminated_)
        return Variant::i2(2);
    refArg(args, 2) = outcome_.name;
    if (!outcome_.noInstructionList) {
        std::vector<Variant> list(outcome_.instructions.begin(), outcome_.instructions.end());
        refArg(args, 7) = Variant(VariantArray::fromList(std::move(list)));
    }
    return Variant::i2(outcome_.result);
}

}  // namespace quorbel
