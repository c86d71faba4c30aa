#pragma once

#include <QFrame>
#include <QSize>

QT_BEGIN_NAMESPACE
class QGraphicsEffect;
class QHBoxLayout;
class QPushButton;
QT_END_NAMESPACE

namespace LS {

class MainTabAnimation;

// One courseware tab of the tab bar: its title, an optional close cross and the
// animation that grows it in and shrinks it out.
class MainTabView : public QFrame
{
    Q_OBJECT

public:
    enum TabViewType {
        Normal = 0,
        Small = 1,
    };

    MainTabView(TabViewType type, QWidget *parent = nullptr);

    // The whole title is the tooltip; a title too wide for the button is elided in
    // the middle.
    void setText(const QString &text);
    void setClosable(bool closable);
    void setOperable(bool operable);
    void setSelected(bool selected);
    QSize tabSize() const;
    QPushButton *button() const { return m_textButton; }
    QPushButton *closeButton() const { return m_closeButton; }

    void startShowAnimation();
    void startCloseAnimation();
    void stopAnimation();

    // The soft shadow under the tabs and the add button.
    static QGraphicsEffect *createShadow(QObject *parent);

signals:
    void closed();
    void clicked();
    void hideAnimationFinished();

private:
    QPushButton *m_textButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QHBoxLayout *m_layout = nullptr;
    MainTabAnimation *m_animation = nullptr;
    TabViewType m_type;
    QString m_text;
};

} // namespace LS
