#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace quorbel {

// The rows of the feature selection list, one per host feature and unique by name: the name
// with its icon in column 0, the type's display name in column 1. Each row's tag (Qt::UserRole
// of column 0) is also its icon key: "G<code>", "S<code>" for a chosen row in multiple
// selection, or "FNULL" for a type the list cannot return.
//
// A row keeps only its name, type code and mark; texts, tags and icons are made when the view
// asks for them, so that filling the list with many features costs little more than reading
// them.
class FeatureListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum class Mark : uint8_t { Listed, Chosen, Unknown };
    enum Column { NameColumn = 0, TypeColumn = 1 };

    explicit FeatureListModel(QObject* parent = nullptr);

    // The type name table of LoadFeatureTypeNames, read through ListTypeNameIndex.
    void SetTypeNames(const std::vector<std::string>& names);
    void SetHeaders(const QString& name, const QString& type);

    // Replaces every row: between BeginFill and EndFill, Append adds a row at the end and
    // returns its index, or -1 for a name that is listed already. Room is made for `expected`
    // rows at once, so that a long list is not rehashed as it grows.
    void BeginFill(int expected = 0);
    int Append(const QString& name, int16_t code, Mark mark);
    void EndFill();
    // Adds a row on top; false for a name that is listed already.
    bool InsertOnTop(const QString& name, int16_t code, Mark mark);

    bool Contains(const QString& name) const { return names_.contains(name); }
    int ChosenCount() const { return chosenCount_; }
    QString Name(int row) const { return rows_[row].name; }
    int16_t Code(int row) const { return rows_[row].code; }
    Mark MarkOf(int row) const { return rows_[row].mark; }
    QString Tag(int row) const;
    void SetMark(int row, Mark mark);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    struct Row {
        QString name;
        int16_t code;
        Mark mark;
    };

    bool Remember(const QString& name, Mark mark);
    const QIcon& IconOf(const QString& tag) const;

    std::vector<Row> rows_;
    QSet<QString> names_;
    int chosenCount_ = 0;
    bool filling_ = false;
    QStringList typeNames_;
    QString headers_[2];
    mutable QHash<QString, QIcon> icons_;
};

}  // namespace quorbel
