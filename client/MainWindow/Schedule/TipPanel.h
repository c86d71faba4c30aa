#pragma once

#include <QFrame>

class QLabel;
class QMovie;
class QPushButton;

namespace LS {

class MovieLabel;

// What a course list shows instead of a tree: loading, empty, no result, searching
// or a network failure, each with its picture and text; the empty upcoming list
// also offers the button that creates a trial class.
class TipPanel : public QFrame
{
    Q_OBJECT
public:
    enum PanelType {
        Blank = 0,
        Loading = 1,
        NoClass = 2,
        NoHistory = 3,
        NoResult = 4,
        NetError = 5,
        Searching = 6,
    };
    Q_ENUM(PanelType)

    explicit TipPanel(QWidget *parent = nullptr);

    void setPanelType(PanelType type);
    PanelType panelType() const { return m_type; }
    void SetIcon(const QString &path);
    void SetText(const QString &text);
    void SetTryDisabled(bool disabled);

    MovieLabel *iconLabel() const { return m_icon; }
    QLabel *textLabel() const { return m_text; }
    QPushButton *tryButton() const { return m_try; }

signals:
    void signal_tryClicked();

private:
    MovieLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_try = nullptr;
    PanelType m_type = Blank;
    QMovie *m_movie = nullptr;
};

} // namespace LS
