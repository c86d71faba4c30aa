#pragma once

#include <QFrame>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace LS {

// The breadcrumb of the shown folder, each level a button that lists it, and the count
// of the rows shown or ticked.
class FileSystemTraceWidget : public QFrame
{
    Q_OBJECT
public:
    explicit FileSystemTraceWidget(QWidget *parent = nullptr);

    void setNoneSelected(int count);
    void onSelectedCountChanged(int count);

    QString path() const { return m_path; }
    QStringList parts() const { return m_parts; }
    QLabel *countLabel() const { return m_count; }
    // The root button first, then one per level.
    QList<QPushButton *> traceButtons() const;

public slots:
    void setPath(const QString &newpath);

signals:
    void pathChanged(const QString &newpath);

private:
    void relayout(const QString &path);
    void createRootBtn();
    void addTrace(const QString &name, bool isLast);
    QString mkPath(const QString &part) const;
    void slotTraceBtnClicked(QPushButton *button);
    QPushButton *makeTraceBtn(const QString &text);

    QHBoxLayout *m_trail = nullptr;
    QStringList m_parts;
    QString m_path;
    QLabel *m_count = nullptr;
};

} // namespace LS
