/*
 * Runs the in-place text editor of a board object on top of QGraphicsTextItem. Each change of the
 * document, whether typed, pasted or set by code, reaches onDocumentContentsChanged(), which cuts
 * the text back to the byte limit before textChanged goes out. Key and focus events become
 * canceled and confirmed, and what happens then is left to the receivers. Whether the item is
 * being edited is read from its interaction flags, so there is no second state to keep in step.
 */
#include "BoardTextItem.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>

namespace LS {
namespace {

const char kTextFamily[] = "Source Han Sans CN";

// The board's text face; where it is not installed, the first installed face that
// covers Simplified Chinese stands in for it.
QString textFamily()
{
    static const QString family = [] {
        const QString wanted = QLatin1String(kTextFamily);
        QFontDatabase fonts;
        if (!fonts.hasFamily(wanted)) {
            QStringList cjk{QStringLiteral("WenQuanYi Micro Hei")};
            cjk << fonts.families(QFontDatabase::SimplifiedChinese);
            cjk.removeDuplicates();
            QFont::insertSubstitutions(wanted, cjk);
        }
        return wanted;
    }();
    return family;
}

// White space at both ends is not counted, matching what getText() hands out.
int utf8Size(const QString &text)
{
    return text.trimmed().toUtf8().size();
}

} // namespace

QFont BoardTextItem::boardFont(int pixelSize)
{
    QFont font;
    font.setFamily(textFamily());
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

BoardTextItem::BoardTextItem(QGraphicsItem *parent) : QGraphicsTextItem(parent)
{
    BoardGlobalData *global = BoardGlobalData::getInstance();
    m_font = boardFont(global->getTextSize());
    setFont(m_font);
    setColor(global->getTextColor());
    // Set before the connection below, so that construction does not run the trimming slot.
    document()->setDocumentMargin(kPadding);
    connect(document(), &QTextDocument::contentsChanged, this,
            &BoardTextItem::onDocumentContentsChanged);
}

bool BoardTextItem::isEditing() const
{
    return textInteractionFlags() == Qt::TextEditorInteraction;
}

void BoardTextItem::setEditing(bool editing)
{
    // The flags come first: an item without text interaction is not focusable, and setFocus()
    // would do nothing.
    setTextInteractionFlags(editing ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
    QTextCursor cursor = textCursor();
    if (editing) {
        setFocus(Qt::OtherFocusReason);
        setCursor(Qt::IBeamCursor);
        if (!cursor.isNull())
            cursor.movePosition(QTextCursor::End);
    } else {
        unsetCursor();
        cursor.clearSelection();
    }
    // textCursor() returns a copy, so the move or the cleared selection shows only once it is set
    // back.
    setTextCursor(cursor);
}

QString BoardTextItem::getText() const
{
    return toPlainText().trimmed();
}

void BoardTextItem::setText(const QString &text)
{
    if (toPlainText() != text)
        setPlainText(text.trimmed());
}

QColor BoardTextItem::getColor() const
{
    return defaultTextColor();
}

void BoardTextItem::setColor(const QColor &color)
{
    if (defaultTextColor() != color)
        setDefaultTextColor(color);
}

int BoardTextItem::getFontSize() const
{
    return m_font.pixelSize();
}

void BoardTextItem::setFontSize(int pixelSize)
{
    m_font = boardFont(pixelSize);
    setFont(m_font);
}

qreal BoardTextItem::getPadding() const
{
    return document() ? document()->documentMargin() : 0;
}

QSizeF BoardTextItem::getSize() const
{
    return boundingRect().size();
}

void BoardTextItem::onDocumentContentsChanged()
{
    // Each deletion changes the document again; the loop, not recursion, trims a long
    // paste.
    if (m_trimming)
        return;
    // The removals below re-enter this slot and return at once, so one outer change emits
    // textChanged once.
    m_trimming = true;
    QTextCursor cursor = textCursor();
    int excess = utf8Size(toPlainText()) - kMaxBytes;
    // Text goes from before the cursor, where typing or pasting has just put it, and what follows
    // the cursor stays. With 300 bytes too many the first block is 100 characters: Chinese text at
    // three bytes each is done in one pass, while ASCII leaves 200 and goes on with 66.
    while (excess > 0 && cursor.position() > 0) {
        cursor.clearSelection();
        // A character takes at most three bytes per UTF-16 unit, so a block of a third of
        // the excess never removes more than the single steps would.
        const int block = qMax(1, excess / 3);
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, block);
        cursor.removeSelectedText();
        excess = utf8Size(toPlainText()) - kMaxBytes;
    }
    setTextCursor(cursor);
    m_trimming = false;
    emit textChanged();
}

void BoardTextItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit canceled();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier) {
        const QString text = QApplication::clipboard()->text();
        if (!text.isEmpty()) {
            QTextCursor cursor = textCursor();
            // Inserts plain text only, replacing any selection; the length limit is applied during
            // this call through contentsChanged.
            cursor.insertText(text);
            setTextCursor(cursor);
        }
        event->accept();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

void BoardTextItem::focusOutEvent(QFocusEvent *event)
{
    emit confirmed();
    QGraphicsTextItem::focusOutEvent(event);
}

void BoardTextItem::paint(QPainter *painter,
                          const QStyleOptionGraphicsItem *option,
                          QWidget *widget)
{
    // No selection frame round the text.
    QStyleOptionGraphicsItem plain(*option);
    const QStyle::State framed = QStyle::State_HasFocus | QStyle::State_Selected |
                                 QStyle::State_Active | QStyle::State_Editing;
    // The base class draws its dashed frame from these state bits, so they are cleared in a copy,
    // the caller's option being const.
    if (plain.state & framed)
        plain.state = QStyle::State_None;
    QGraphicsTextItem::paint(painter, &plain, widget);
}

} // namespace LS
