#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QBoxLayout;
class QPropertyAnimation;
class QPushButton;
QT_END_NAMESPACE

namespace LS {

class BoxView;
class GadgetBoxView;
class MainToolbarButton;
class PenBoxView;
class PraiseBoxView;
class ScreenshotBoxView;
class ShapeBoxView;
class TextBoxView;

// The tool strip at the right edge of the classroom canvas: the board tools, the
// screenshot and, for the teacher, the toolbox and the praise menu, with picker boxes
// beside some buttons and a toggle that slides the strip out of view. The strip only
// reports choices; settings picked in the boxes are stored in the board settings
// before the tool's id is reported.
class MainToolbarView : public QFrame
{
    Q_OBJECT

public:
    enum ToolButtonId {
        Separator = -1,
        // The board tools; exactly one is selected.
        ToolNo = 0,
        ToolSelect = 1,
        ToolPen = 2,
        ToolText = 3,
        ToolShape = 4,
        ToolEraser = 5,
        ToolPointer = 6,
        Screenshot = 50,
        ScreenshotShowWindow = 51,
        ScreenshotHideWindow = 52,
        Gadget = 100,
        GadgetDice = 101,
        GadgetRace = 102,
        GadgetTimer = 103,
        GadgetAnswerCard = 104,
        GadgetAnswerSheet = 105,
        GadgetScreenShare = 106,
        Praise = 500,
        PraiseCard = 501,
        PraiseRanking = 502,
    };

    enum ToolbarOperationMode {
        // Every tool: the teacher and users authorised on the board.
        NormalMode = 0,
        // Pen and eraser only: users who hold just the pen.
        PenMode = 1,
        // A student writing on the answer sheet.
        AnswerSheetMode = 2,
    };

    explicit MainToolbarView(QWidget *parent = nullptr);

    // Must precede setIdentity(true), which reads them.
    void setPraiseEnabled(bool praiseCard, bool praiseList);
    // Builds the boxes it does not have yet and shows or hides the teacher's items.
    void setIdentity(bool teacher);
    void initBoxViews(bool teacher);
    void setOperationMode(int mode);
    // Back to no tool.
    void reset();
    // Clicks a board tool 0 to 6; other ids do nothing.
    void clickBoardButton(int id);
    void setFaded(bool faded);
    void setDirection(bool vertical);
    // Re-applies the folding offset after the owner placed the strip as if unfolded.
    void adjust(bool apply);
    // The length the owner has for the strip along its direction (0: no limit). A strip
    // longer than that closes up the gaps between its items, never its items.
    void fitLength(int length);

signals:
    void buttonClicked(int id);
    void needAdjust();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void updateToggleButton();
    void onToggleButtonClicked();

private:
    void onItemClicked(int id);
    // Selects the tool of `button` (a click on the selected one does nothing), stores
    // the setting and reports the tool again, so the receiver applies the new setting.
    template<typename Store> void chooseSetting(MainToolbarButton *button, Store store);
    QPoint foldOffset() const;
    void resizeToContents();

    bool m_hovered = false;
    bool m_folded = false;
    bool m_vertical = false;
    bool m_praiseCardEnabled = false;
    bool m_praiseListEnabled = false;
    int m_lengthLimit = 0;
    QString m_verticalStyleSheet;
    QString m_horizontalStyleSheet;
    QBoxLayout *m_outerLayout = nullptr;
    QBoxLayout *m_innerLayout = nullptr;
    QFrame *m_container = nullptr;
    QFrame *m_separator = nullptr;
    QPushButton *m_toggleButton = nullptr;
    MainToolbarButton *m_gadgetButton = nullptr;
    MainToolbarButton *m_praiseButton = nullptr;
    MainToolbarButton *m_screenshotButton = nullptr;
    MainToolbarButton *m_penButton = nullptr;
    MainToolbarButton *m_textButton = nullptr;
    MainToolbarButton *m_shapeButton = nullptr;
    QList<QPointer<BoxView>> m_boxViews;
    QHash<int, MainToolbarButton *> m_toolButtons;

    // The boxes already built, so that a repeated setIdentity reuses them.
    QPointer<ScreenshotBoxView> m_screenshotBox;
    QPointer<PraiseBoxView> m_praiseBox;
    QPointer<GadgetBoxView> m_gadgetBox;
    QPointer<PenBoxView> m_penBox;
    QPointer<TextBoxView> m_textBox;
    QPointer<ShapeBoxView> m_shapeBox;
    QPointer<QPropertyAnimation> m_foldAnimation;
};

} // namespace LS
