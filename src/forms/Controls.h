#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <algorithm>

namespace quorbel {

// Controls carry their defined names as objectName; an element of a control array is named
// "name(index)", for instance "cmdFeature(0)", so code and tests find it by that name.

// "name(index)"
QString ControlName(const QString& name, int index);
// The index of a control-array element ("cmdFeature(3)" gives 3), or -1 for a plain control.
int ControlIndex(const QObject* control);
// The array name of a control ("cmdFeature(3)" gives "cmdFeature"; a plain control its name).
QString ControlBaseName(const QObject* control);

// The control of that name anywhere below root, or nullptr.
template <typename T = QWidget>
T* FindControl(const QWidget* root, const QString& name) {
    return root ? root->findChild<T*>(name) : nullptr;
}

template <typename T = QWidget>
T* FindControl(const QWidget* root, const QString& name, int index) {
    return FindControl<T>(root, ControlName(name, index));
}

// The elements of a control array below root, in index order.
template <typename T = QWidget>
QList<T*> FindControlArray(const QWidget* root, const QString& name) {
    QList<T*> elements;
    if (!root)
        return elements;
    for (T* child : root->findChildren<T*>()) {
        if (ControlIndex(child) >= 0 && ControlBaseName(child) == name)
            elements.append(child);
    }
    std::sort(elements.begin(), elements.end(),
              [](const T* a, const T* b) { return ControlIndex(a) < ControlIndex(b); });
    return elements;
}

}  // namespace quorbel
