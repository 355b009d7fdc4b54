/*
 * Builds and reads control-array names of the form "name(index)".
 */
#include "forms/Controls.h"

namespace quorbel {

QString ControlName(const QString& name, int index) {
    return QStringLiteral("%1(%2)").arg(name).arg(index);
}

int ControlIndex(const QObject* control) {
    const QString name = control ? control->objectName() : QString();
    const qsizetype open = name.lastIndexOf(u'(');
    // Both readers go by the last "(". A name that starts with "(" has no base and counts as
    // plain, and "x(abc)" or "x(-1)" gives -1.
    if (open <= 0 || !name.endsWith(u')'))
        return -1;
    bool ok = false;
    const int index = name.mid(open + 1, name.size() - open - 2).toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

QString ControlBaseName(const QObject* control) {
    if (!control)
        return {};
    const QString name = control->objectName();
    return ControlIndex(control) >= 0 ? name.left(name.lastIndexOf(u'(')) : name;
}

}  // namespace quorbel
