/*
 * Implements FeatureListModel, a two-column Qt table model over a vector of rows. It keeps a QSet
 * of names so that each name appears once, and a running count of chosen rows. BeginFill, Append
 * and EndFill wrap a full model reset. InsertOnTop and SetMark send the narrower row-insert and
 * data-change notifications. Tags and icons are built only when data() asks for them, and icons
 * are cached per tag.
 */
#include "select/FeatureListModel.h"

#include <algorithm>

#include "select/FeatureIcons.h"
#include "select/modFeatureTypes.h"

namespace quorbel {

FeatureListModel::FeatureListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FeatureListModel::SetTypeNames(const std::vector<std::string>& names) {
    typeNames_.clear();
    typeNames_.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names) typeNames_.append(QString::fromStdString(name));
    // Only the type column changes. With no rows, index(rowCount() - 1) would be invalid, so the
    // signal is skipped.
    if (!rows_.empty())
        emit dataChanged(index(0, TypeColumn), index(rowCount() - 1, TypeColumn));
}

void FeatureListModel::SetHeaders(const QString& name, const QString& type) {
    headers_[NameColumn] = name;
    headers_[TypeColumn] = type;
    emit headerDataChanged(Qt::Horizontal, NameColumn, TypeColumn);
}

void FeatureListModel::BeginFill(int expected) {
    beginResetModel();
    filling_ = true;
    rows_.clear();
    names_.clear();
    chosenCount_ = 0;
    // A negative `expected` is clamped to 0.
    rows_.reserve(static_cast<size_t>(std::max(expected, 0)));
    names_.reserve(std::max(expected, 0));
}

int FeatureListModel::Append(const QString& name, int16_t code, Mark mark) {
    Q_ASSERT(filling_);
    // A duplicate name is neither stored nor counted, and the caller gets -1.
    if (!Remember(name, mark))
        return -1;
    rows_.push_back({name, code, mark});
    return static_cast<int>(rows_.size()) - 1;
}

void FeatureListModel::EndFill() {
    filling_ = false;
    endResetModel();
}

bool FeatureListModel::InsertOnTop(const QString& name, int16_t code, Mark mark) {
    // The check comes before beginInsertRows, so no insert notification is sent for a name that is
    // not added.
    if (names_.contains(name))
        return false;
    beginInsertRows({}, 0, 0);
    Remember(name, mark);
    rows_.insert(rows_.begin(), {name, code, mark});
    endInsertRows();
    return true;
}

// Returns false, and leaves chosenCount_ alone, when the set did not grow, which means the name
// was already present.
bool FeatureListModel::Remember(const QString& name, Mark mark) {
    const qsizetype before = names_.size();
    names_.insert(name);
    if (names_.size() == before)
        return false;
    if (mark == Mark::Chosen)
        ++chosenCount_;
    return true;
}

QString FeatureListModel::Tag(int row) const {
    const Row& r = rows_[row];
    switch (r.mark) {
        case Mark::Unknown:
            return QStringLiteral("FNULL");
        case Mark::Chosen:
            return u'S' + QString::number(r.code);
        case Mark::Listed:
            break;
    }
    return u'G' + QString::number(r.code);
}

void FeatureListModel::SetMark(int row, Mark mark) {
    Row& r = rows_[row];
    // Adds the difference: Chosen to Listed gives 0 - 1 = -1, and Chosen to Chosen gives 0.
    chosenCount_ += int(mark == Mark::Chosen) - int(r.mark == Mark::Chosen);
    r.mark = mark;
    const QModelIndex changed = index(row, NameColumn);
    // Only the icon and the tag depend on the mark, so only those roles of column 0 are reported.
    emit dataChanged(changed, changed, {Qt::DecorationRole, Qt::UserRole});
}

int FeatureListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FeatureListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant FeatureListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& r = rows_[static_cast<size_t>(index.row())];
    if (index.column() == TypeColumn) {
        // A name index past the end of typeNames_ yields an empty cell rather than a lookup.
        const int name = ListTypeNameIndex(r.code);
        return role == Qt::DisplayRole && name < typeNames_.size() ? QVariant(typeNames_[name])
                                                                   : QVariant();
    }
    switch (role) {
        case Qt::DisplayRole:
            return r.name;
        case Qt::DecorationRole:
            return IconOf(Tag(index.row()));
        case Qt::UserRole:
            return Tag(index.row());
        default:
            return {};
    }
}

QVariant FeatureListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
        return {};
    return headers_[section];
}

// Icons live in a mutable hash keyed by tag, so each tag is drawn once per model. The returned
// reference stays valid only until the next insert into the hash.
const QIcon& FeatureListModel::IconOf(const QString& tag) const {
    auto it = icons_.find(tag);
    if (it == icons_.end()) {
        QIcon icon = FeatureIcon(tag.toStdString());
        // Codes 23 to 28 have no chosen picture; a chosen one keeps its own.
        if (icon.isNull() && tag.startsWith(u'S'))
            icon = FeatureIcon("G" + tag.mid(1).toStdString());
        it = icons_.insert(tag, icon);
    }
    return *it;
}

}  // namespace quorbel
