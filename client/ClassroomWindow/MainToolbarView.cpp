/*
 * Builds the toolbar strip from a table of items, adds a toggle button that slides it out and
 * back, and reports choices as buttonClicked(id). Among the board tools the current one is the
 * disabled button, so clicking it again, by hand or through click(), does nothing. The boxes with
 * the tools' settings are built by setIdentity(), not by the constructor. setOperationMode() and
 * setDirection() pass their state on to the boxes built so far and then have the strip measured
 * again by resizeToContents().
 */
#include "ClassroomWindow/MainToolbarView.h"

#include "Base/Locale.h"
#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardShapeFactory.h"
#include "ClassroomWindow/Canvas/Toolbar/GadgetBoxView.h"
#include "ClassroomWindow/Canvas/Toolbar/PenBoxView.h"
#include "ClassroomWindow/Canvas/Toolbar/PraiseBoxView.h"
#include "ClassroomWindow/Canvas/Toolbar/ScreenshotBoxView.h"
#include "ClassroomWindow/Canvas/Toolbar/ShapeBoxView.h"
#include "ClassroomWindow/Canvas/Toolbar/TextBoxView.h"
#include "ClassroomWindow/MainToolbarButton.h"

#include <QBoxLayout>
#include <QFile>
#include <QPair>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVector>

namespace LS {

namespace {

// The id becomes the button's "id" property and the argument of buttonClicked(). The separator row
// has null names, so it must be handled before a name or tooltip is read.
struct ItemRow
{
    int id;
    const char *objectName;
    const char *tooltipKey;
};

// The strip's items in layout order.
const ItemRow kItems[] = {
    {MainToolbarView::ToolNo, "ToolNoButton", "IDS_CLICK"},
    {MainToolbarView::ToolSelect, "ToolSelectButton", "IDS_SELECT"},
    {MainToolbarView::ToolPen, "ToolPenButton", "IDS_PEN_WRITING"},
    {MainToolbarView::ToolText, "ToolTextButton", "IDS_TEXT"},
    {MainToolbarView::ToolShape, "ToolShapeButton", "IDS_SHAPE"},
    {MainToolbarView::ToolEraser, "ToolEraserButton", "IDS_ERASER"},
    {MainToolbarView::ToolPointer, "ToolPointerButton", "IDS_LASER_PEN"},
    {MainToolbarView::Screenshot, "ToolScreenshotButton", "IDS_TOOL_SCREENSHOT_BUTTON"},
    {MainToolbarView::Separator, nullptr, nullptr},
    {MainToolbarView::Gadget, "ToolGadgetButton", "IDS_TOOL_GADGET_BUTTON"},
    {MainToolbarView::Praise, "ToolPraiseListButton", "IDS_TOOL_PRAISE_LIST_BUTTON"},
};

const int kButtonSize = 26;
const int kItemSpacing = 15;
const int kFoldMs = 150;
// The strip slides this much further than its width, so its shadow goes too.
const int kFoldExtra = 8;

// What a mode changes: the tools it hides, whether the screenshot button shows, the pen's color,
// the tools to click in turn, and whether the settings boxes work in full.
struct ModeRow
{
    QVector<int> hiddenTools;
    bool screenshotShown;
    int writingColor;
    QVector<int> clicks;
    bool normal;
};

// The mode is the index and is not checked here; setOperationMode() turns away values outside the
// range first. A new mode needs its row at the matching place.
const ModeRow &modeRow(int mode)
{
    static const ModeRow rows[] = {
        {{}, true, BoardColorRed, {MainToolbarView::ToolNo}, true},
        {{MainToolbarView::ToolSelect, MainToolbarView::ToolText, MainToolbarView::ToolShape,
          MainToolbarView::ToolPointer},
         false,
         BoardColorBlue,
         {MainToolbarView::ToolNo, MainToolbarView::ToolPen},
         false},
        {{MainToolbarView::ToolPointer},
         false,
         BoardColorBlue,
         {MainToolbarView::ToolNo, MainToolbarView::ToolPen},
         false},
    };
    return rows[mode];
}

// A file that cannot be opened gives an empty string, so the toolbar then goes without that style
// sheet instead of failing.
QString readStyleSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

MainToolbarView::MainToolbarView(QWidget *parent)
    : QFrame(parent)
    , m_verticalStyleSheet(readStyleSheet(QStringLiteral(":/Css/VMainToolbarView.css")))
    , m_horizontalStyleSheet(readStyleSheet(QStringLiteral(":/Css/HMainToolbarView.css")))
{
    m_container = new QFrame(this);
    m_container->setObjectName(QStringLiteral("MainToolbarView"));
    m_innerLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_container);
    m_innerLayout->setSpacing(kItemSpacing);
    m_innerLayout->setContentsMargins(7, 15, 7, 15);

    const Locale *locale = Locale::GetInstance();
    for (const ItemRow &row : kItems) {
        if (row.id == Separator) {
            m_separator = new QFrame(m_container);
            m_innerLayout->addWidget(m_separator);
            continue;
        }
        auto *button = new MainToolbarButton(m_container);
        button->setToolTip(locale->GetStringFromID(QLatin1String(row.tooltipKey)));
        button->setObjectName(QLatin1String(row.objectName));
        button->setProperty("id", row.id);
        button->setFixedSize(kButtonSize, kButtonSize);
        const int id = row.id;
        connect(button, &QPushButton::clicked, this, [this, id] { onItemClicked(id); });
        m_innerLayout->addWidget(button, 0, Qt::AlignHCenter);
        // Relies on the ids from ToolNo to ToolPointer being the board tools without a gap. Only
        // these enter m_toolButtons and so take part in the exclusive selection.
        if (id >= ToolNo && id <= ToolPointer)
            m_toolButtons.insert(id, button);
        else if (id == Screenshot)
            m_screenshotButton = button;
        else if (id == Gadget)
            m_gadgetButton = button;
        else if (id == Praise)
            m_praiseButton = button;
    }
    m_penButton = m_toolButtons.value(ToolPen);
    m_textButton = m_toolButtons.value(ToolText);
    m_shapeButton = m_toolButtons.value(ToolShape);
    // ToolNo starts as the current tool, marked by being disabled just as onItemClicked() does it.
    m_toolButtons.value(ToolNo)->setEnabled(false);

    m_toggleButton = new QPushButton(this);
    m_toggleButton->setFlat(true);
    m_toggleButton->setCursor(Qt::PointingHandCursor);
    m_toggleButton->setObjectName(QStringLiteral("MainToolbarToggleButton"));
    connect(m_toggleButton, &QPushButton::clicked, this, &MainToolbarView::onToggleButtonClicked);

    m_outerLayout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_outerLayout->setSpacing(0);
    m_outerLayout->setContentsMargins(0, 0, 0, 0);
    m_outerLayout->addWidget(m_toggleButton, 0, Qt::AlignCenter);
    m_outerLayout->addWidget(m_container);
    m_outerLayout->addSpacing(6);
}

// Only stores the flags. They reach the praise button and its box with the next setIdentity(), so
// this has to be called before it.
void MainToolbarView::setPraiseEnabled(bool praiseCard, bool praiseList)
{
    m_praiseCardEnabled = praiseCard;
    m_praiseListEnabled = praiseList;
}

void MainToolbarView::setIdentity(bool teacher)
{
    initBoxViews(teacher);
    if (teacher) {
        m_separator->show();
        m_gadgetButton->show();
        m_praiseButton->setVisible(m_praiseCardEnabled || m_praiseListEnabled);
    } else {
        m_separator->hide();
        m_gadgetButton->hide();
        m_praiseButton->hide();
    }
}

// Can be called again: a box that exists is kept, and only the missing ones are built, for example
// the gadget box when a student becomes a teacher. The boxes are given the window that holds the
// toolbar at that moment, so the toolbar should already have its place in it.
void MainToolbarView::initBoxViews(bool teacher)
{
    QWidget *host = window();
    // Boxes lie across the strip, hence the opposite orientation. A box left out of m_boxViews
    // would miss later changes of mode and direction.
    auto track = [this](BoxView *box) {
        box->setVertical(!m_vertical);
        box->hide();
        m_boxViews.append(box);
    };

    if (!m_screenshotBox) {
        m_screenshotBox = new ScreenshotBoxView(m_screenshotButton, host);
        connect(m_screenshotBox, &ScreenshotBoxView::screenshotShowWindowButtonClicked, this,
                [this] { emit buttonClicked(ScreenshotShowWindow); });
        connect(m_screenshotBox, &ScreenshotBoxView::screenshotHideWindowButtonClicked, this,
                [this] { emit buttonClicked(ScreenshotHideWindow); });
        track(m_screenshotBox);
    }

    if (teacher && (m_praiseCardEnabled || m_praiseListEnabled) && !m_praiseBox) {
        m_praiseBox = new PraiseBoxView(m_praiseButton, host);
        connect(m_praiseBox, &PraiseBoxView::praiseCardButtonClicked, this,
                [this] { emit buttonClicked(PraiseCard); });
        connect(m_praiseBox, &PraiseBoxView::praiseListButtonClicked, this,
                [this] { emit buttonClicked(PraiseRanking); });
        track(m_praiseBox);
    }
    // The course's flags may have changed since the box was built.
    if (m_praiseBox) {
        m_praiseBox->setPraiseCardButtonVisible(m_praiseCardEnabled);
        m_praiseBox->setPraiseListButtonVisible(m_praiseListEnabled);
    }

    if (teacher && !m_gadgetBox) {
        m_gadgetBox = new GadgetBoxView(m_gadgetButton, host);
        const QVector<QPair<void (GadgetBoxView::*)(), int>> gadgets = {
            {&GadgetBoxView::diceButtonClicked, GadgetDice},
            {&GadgetBoxView::raceButtonClicked, GadgetRace},
            {&GadgetBoxView::clockButtonClicked, GadgetTimer},
            {&GadgetBoxView::answerCardButtonClicked, GadgetAnswerCard},
            {&GadgetBoxView::answerSheetButtonClicked, GadgetAnswerSheet},
            {&GadgetBoxView::screenShareButtonClicked, GadgetScreenShare},
        };
        for (const auto &gadget : gadgets) {
            // Copied out of the table, because the table is gone by the time the signal arrives.
            const int id = gadget.second;
            connect(m_gadgetBox, gadget.first, this, [this, id] { emit buttonClicked(id); });
        }
        track(m_gadgetBox);
    }

    if (!m_penBox) {
        m_penBox = new PenBoxView(m_penButton, host);
        connect(m_penBox, &PenBoxView::widthChosen, this, [this](int width) {
            chooseSetting(m_penButton,
                          [width] { BoardGlobalData::getInstance()->setWritingWidth(width); });
        });
        connect(m_penBox, &PenBoxView::colorChosen, this, [this](const QColor &color) {
            chooseSetting(m_penButton,
                          [color] { BoardGlobalData::getInstance()->setWritingColor(color); });
        });
        track(m_penBox);
    }

    if (!m_textBox) {
        m_textBox = new TextBoxView(m_textButton, host);
        connect(m_textBox, &TextBoxView::sizeChosen, this, [this](int size) {
            chooseSetting(m_textButton,
                          [size] { BoardGlobalData::getInstance()->setTextSize(size); });
        });
        connect(m_textBox, &TextBoxView::colorChosen, this, [this](const QColor &color) {
            chooseSetting(m_textButton,
                          [color] { BoardGlobalData::getInstance()->setTextColor(color); });
        });
        track(m_textBox);
    }

    if (!m_shapeBox) {
        m_shapeBox = new ShapeBoxView(m_shapeButton, host);
        // The shape box reports the choice itself apart from the values. Selecting the tool needs
        // nothing stored here, as the connections below write straight to BoardShapeFactory.
        connect(m_shapeBox, &ShapeBoxView::chosen, this,
                [this] { chooseSetting(m_shapeButton, [] {}); });
        connect(m_shapeBox, &ShapeBoxView::shapeChosen, this,
                [](int shape) { BoardShapeFactory::setCurrentShape(BoardShape(shape)); });
        connect(m_shapeBox, &ShapeBoxView::widthChosen, this,
                [](int width) { BoardShapeFactory::width = width; });
        connect(m_shapeBox, &ShapeBoxView::styleChosen, this,
                [](int style) { BoardShapeFactory::style = style; });
        connect(m_shapeBox, &ShapeBoxView::colorChosen, this,
                [](const QColor &color) { BoardShapeFactory::color = color; });
        track(m_shapeBox);
    }
}

// Makes the button's tool current, stores the setting and reports the tool once more, now with the
// setting in place. If the pen was not current, buttonClicked(ToolPen) goes out twice, before and
// after store(). If it was, its button is disabled, click() does nothing, and only the last report
// is sent.
template<typename Store> void MainToolbarView::chooseSetting(MainToolbarButton *button, Store store)
{
    button->click();
    store();
    emit buttonClicked(button->property("id").toInt());
}

// A mode outside the known range is ignored and leaves everything as it was. The boxes must have
// been built before if they are to be reset and switched along.
void MainToolbarView::setOperationMode(int mode)
{
    if (mode < NormalMode || mode > AnswerSheetMode)
        return;
    const ModeRow &row = modeRow(mode);
    for (auto it = m_toolButtons.cbegin(); it != m_toolButtons.cend(); ++it)
        it.value()->setVisible(!row.hiddenTools.contains(it.key()));
    m_screenshotButton->setVisible(row.screenshotShown);

    BoardGlobalData *settings = BoardGlobalData::getInstance();
    // Stored before the clicks below, so that buttonClicked() for the pen goes out after the
    // mode's width and color have been set.
    settings->setWritingWidth(castFromStandard(2));
    settings->setWritingColor(castToColor(row.writingColor));
    // The last click decides the current tool. ToolNo comes before ToolPen because a pen that is
    // already current is disabled and would ignore its click; ToolNo enables it again, so the pen
    // is reported in either case.
    for (int id : row.clicks)
        clickBoardButton(id);

    // Outside the normal mode the pen and text keep the mode's setting: no box opens.
    m_penButton->setProperty("box", row.normal);
    m_textButton->setProperty("box", row.normal);
    BoardShapeFactory::switchToMode(row.normal);
    settings->switchToMode(row.normal);
    for (BoxView *box : qAsConst(m_boxViews)) {
        if (!box)
            continue;
        box->reset();
        box->setMinimal(!row.normal);
    }

    // Waits for the event loop, so the strip is measured after the buttons' showing and hiding has
    // been dealt with. Only then is needAdjust() sent, when the new size is known. With the
    // toolbar as context, the call is dropped if the toolbar is destroyed first.
    QTimer::singleShot(0, this, [this] {
        resizeToContents();
        emit needAdjust();
    });
}

void MainToolbarView::reset()
{
    clickBoardButton(ToolNo);
}

// Goes through click(), so selection and signal run as for a click by the user. An id that is not
// a board tool is ignored, and so is the tool already current.
void MainToolbarView::clickBoardButton(int id)
{
    if (MainToolbarButton *button = m_toolButtons.value(id))
        button->click();
}

// Fading first goes back to ToolNo, so that no drawing tool stays active behind buttons that take
// no mouse. The former tool is not restored when the fading ends. The gadget and praise buttons
// are not touched.
void MainToolbarView::setFaded(bool faded)
{
    if (faded)
        clickBoardButton(ToolNo);
    m_screenshotButton->setFaded(faded);
    for (MainToolbarButton *button : qAsConst(m_toolButtons))
        button->setFaded(faded);
}

void MainToolbarView::setDirection(bool vertical)
{
    if (vertical == m_vertical)
        return;
    // Set before the calls below, since updateToggleButton() and resizeToContents() read it.
    m_vertical = vertical;
    updateToggleButton();

    setStyleSheet(vertical ? m_verticalStyleSheet : m_horizontalStyleSheet);
    // The toggle button is the first item, so it stands left of a vertical strip and below a
    // horizontal one. foldOffset() moves the strip towards the opposite side and depends on this.
    m_outerLayout->setDirection(vertical ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop);
    m_innerLayout->setDirection(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (vertical)
        m_innerLayout->setContentsMargins(7, 15, 7, 15);
    else
        m_innerLayout->setContentsMargins(15, 7, 15, 7);
    // The line runs across the strip, so a vertical toolbar needs the horizontal picture and the
    // other way round.
    m_separator->setFixedSize(vertical ? QSize(30, 2) : QSize(2, 30));
    m_separator->setStyleSheet(
        vertical
            ? QStringLiteral("QFrame{ border-image: url(:/Image/Main/HToolbarSeparator.png); }")
            : QStringLiteral("QFrame{ border-image: url(:/Image/Main/VToolbarSeparator.png); }"));
    for (BoxView *box : qAsConst(m_boxViews)) {
        if (box)
            box->setVertical(!vertical);
    }
    resizeToContents();
}

// Limits the strip's length, its height when vertical and its width when horizontal. Zero or a
// negative length lifts the limit.
void MainToolbarView::fitLength(int length)
{
    m_lengthLimit = qMax(0, length);
    resizeToContents();
}

// Measures the strip at full spacing and, if it is longer than the limit, takes the excess evenly
// out of the gaps. Starting from full spacing each time lets the gaps widen again when the limit
// grows or items are hidden.
void MainToolbarView::resizeToContents()
{
    // Sets a spacing and returns the resulting length of the whole toolbar. updateGeometry() makes
    // the outer layout drop its cached size, without which the hint could be the old one.
    const auto spaced = [this](int spacing) {
        m_innerLayout->setSpacing(spacing);
        m_container->updateGeometry();
        return m_vertical ? sizeHint().height() : sizeHint().width();
    };
    const int excess = spaced(kItemSpacing) - m_lengthLimit;
    if (m_lengthLimit > 0 && excess > 0) {
        // Starts at -1 because n items have n - 1 gaps. isHidden() is asked instead of
        // isVisible(), which would be false for all items while the toolbar itself is not on
        // screen.
        int gaps = -1;
        for (int i = 0; i < m_innerLayout->count(); ++i) {
            const QWidget *item = m_innerLayout->itemAt(i)->widget();
            if (item && !item->isHidden())
                ++gaps;
        }
        // Rounds up, so the limit is really met. With 11 items there are 10 gaps; an excess of 42
        // takes (42 + 9) / 10 = 5 from each, and the spacing of 10 saves 50. Spacing stops at 0,
        // so an excess above 150 would still leave that strip too long.
        if (gaps > 0)
            spaced(qMax(0, kItemSpacing - (excess + gaps - 1) / gaps));
    }
    // The widgets' own hints: the layouts' plus the panel's border.
    m_container->resize(m_container->sizeHint());
    resize(sizeHint());
}

// The way from the unfolded to the folded place: to the right for a vertical strip, upwards for a
// horizontal one. It is read from the container's present size, so resizeToContents() has to come
// first after a change.
QPoint MainToolbarView::foldOffset() const
{
    if (m_vertical)
        return QPoint(m_container->width() + kFoldExtra, 0);
    return QPoint(0, -m_container->height());
}

// Puts a folded strip back into its folded place after the owner has moved it to the unfolded one.
// It adds the offset to the present position, so a second call without a new placement in between
// would shift it twice.
void MainToolbarView::adjust(bool apply)
{
    if (!apply || !m_container || !m_folded)
        return;
    move(pos() + foldOffset());
}

void MainToolbarView::onToggleButtonClicked()
{
    m_folded = !m_folded;
    // A second click while the strip slides starts from where the first was going, so
    // the strip never ends up between its two places.
    QPoint from = pos();
    if (m_foldAnimation) {
        from = m_foldAnimation->endValue().toPoint();
        m_foldAnimation->stop();
    }
    // m_folded already holds the new state here. Say the offset is 52 and the strip rests at x =
    // 100: the first click heads for 152. A second click at x = 120 takes 152 as its start,
    // reaches 152 - 52 = 100 as its goal, and slides there from 120.
    const QPoint to = m_folded ? from + foldOffset() : from - foldOffset();
    auto *animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(kFoldMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(pos());
    animation->setEndValue(to);
    connect(animation, &QPropertyAnimation::finished, this, &MainToolbarView::updateToggleButton);
    m_foldAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// While unfolded and not hovered, the button is only made transparent, not hidden, so it keeps its
// room in the layout and can still be clicked. Otherwise the picture's name is put together from
// direction and state: a folded vertical strip gives ToggleHOutButton.png.
void MainToolbarView::updateToggleButton()
{
    if (!m_folded && !m_hovered) {
        m_toggleButton->setStyleSheet(QStringLiteral("border:none; background-color:transparent;"));
    } else {
        const QString orientation = m_vertical ? QStringLiteral("H") : QStringLiteral("V");
        const QString state = m_folded ? QStringLiteral("Out") : QStringLiteral("In");
        m_toggleButton->setStyleSheet(
            QStringLiteral("QPushButton#MainToolbarToggleButton{border-image: "
                           "url(:/Image/Main/Toggle%1%2Button.png);}"
                           "QPushButton#MainToolbarToggleButton:hover{border-image: "
                           "url(:/Image/Main/Toggle%1%2ButtonHovered.png);}"
                           "QPushButton#MainToolbarToggleButton:pressed{border-image: "
                           "url(:/Image/Main/Toggle%1%2ButtonPressed.png);}")
                .arg(orientation, state));
    }
    m_toggleButton->setFixedSize(m_vertical ? QSize(24, 48) : QSize(48, 24));
}

// Reports the id first and then moves the selection, so during buttonClicked() the former tool's
// button is still the disabled one. Ids above ToolPointer open or trigger something and leave the
// current tool alone.
void MainToolbarView::onItemClicked(int id)
{
    emit buttonClicked(id);
    if (id > ToolPointer)
        return;
    for (auto it = m_toolButtons.cbegin(); it != m_toolButtons.cend(); ++it)
        it.value()->setEnabled(it.key() != id);
}

void MainToolbarView::enterEvent(QEvent *event)
{
    // Hovering is not tracked while folded, as the toggle button is drawn then in either case.
    // m_hovered keeps its last value until the strip is unfolded and entered or left again.
    if (!m_folded) {
        m_hovered = true;
        updateToggleButton();
    }
    QFrame::enterEvent(event);
}

void MainToolbarView::leaveEvent(QEvent *event)
{
    if (!m_folded) {
        m_hovered = false;
        updateToggleButton();
    }
    QFrame::leaveEvent(event);
}

} // namespace LS
