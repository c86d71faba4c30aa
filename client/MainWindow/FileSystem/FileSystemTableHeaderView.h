#pragma once

#include <QHeaderView>

class QCheckBox;

namespace LS {

// The file table's header, with the check-all box over the column of check boxes.
class FileSystemTableHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit FileSystemTableHeaderView(QWidget *parent = nullptr);

    QCheckBox *checkAllBox() const { return m_checkAll; }
    QWidget *checkAllContainer() const { return m_container; }

private:
    void placeCheckAll(int section, int oldSize, int newSize);

    QWidget *m_container = nullptr;
    QCheckBox *m_checkAll = nullptr;
};

} // namespace LS
