#include "ChatInputView.h"

#include "SensityWordUtility.h"

#include "Base/LocaleText.h"
#include "Common/ToastWidget.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScopedPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamReader>

namespace LS {

namespace {

// Limits count UTF-8 bytes of the built message, not characters: 20 Chinese characters of 3 bytes
// fill a student's 60, and a picture costs 5 bytes as "[:5:]" or 6 as "[:12:]".
constexpr int kStudentMaxBytes = 60;
constexpr int kStaffMaxBytes = 150;
constexpr int kStudentIntervalSeconds = 5;
constexpr int kStaffIntervalSeconds = 1;
constexpr int kToastMs = 3000;
constexpr int kFirstEmotion = 1;
constexpr int kLastEmotion = 48;

const QLatin1String kEmotionScheme("emotion://");

// One clock for all input boxes; while it is empty, currentSeconds() uses the system time.
std::function<qint64()> &clockSource()
{
    static std::function<qint64()> clock;
    return clock;
}

quint64 currentSeconds()
{
    const std::function<qint64()> &clock = clockSource();
    const qint64 ms = clock ? clock() : QDateTime::currentMSecsSinceEpoch();
    return quint64(ms / 1000);
}

// The emotion number of an image name "emotion://<n>", 0 when it names none.
int emotionNumber(const QString &source)
{
    if (!source.startsWith(kEmotionScheme))
        return 0;
    bool ok = false;
    const int number = source.midRef(kEmotionScheme.size()).toInt(&ok);
    return ok && number >= kFirstEmotion && number <= kLastEmotion ? number : 0;
}

// Calls `onChild` for each direct child of every "p" element; false when the document
// does not parse. `sawParagraph` tells whether there was any.
bool forEachParagraphChild(const QString &html,
                           const std::function<void(QXmlStreamReader &)> &onChild,
                           const std::function<void()> &onParagraphEnd,
                           bool *sawParagraph = nullptr)
{
    QXmlStreamReader xml(html);
    bool found = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("p"))
            continue;
        found = true;
        while (!xml.atEnd()) {
            xml.readNext();
            // Children are read to their end below, so the first end tag met here closes the
            // paragraph itself.
            if (xml.isEndElement())
                break;
            if (xml.isCharacters() || xml.isStartElement())
                onChild(xml);
            // A child element is read to its end, whatever the callback took of it.
            if (xml.isStartElement())
                xml.skipCurrentElement();
        }
        if (onParagraphEnd)
            onParagraphEnd();
    }
    if (sawParagraph)
        *sawParagraph = found;
    // The callbacks have already run for whatever came before an error, so callers must discard
    // what they collected when this is false.
    return !xml.hasError();
}

} // namespace

ChatInputView::ChatInputView(QWidget *parent) : QTextEdit(parent)
{
    setFixedSize(257, 46);
    setObjectName(QStringLiteral("ChatInputView"));
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setPlaceholderText(text("IDS_CHAT_TIP"));

    m_prohibitLabel = new QLabel(text("IDS_CHAT_FORBIDDEN"), this);
    m_prohibitLabel->setObjectName(QStringLiteral("ProhibitLabel"));
    m_prohibitLabel->setAlignment(Qt::AlignCenter);
    m_prohibitLabel->setGeometry(rect());
    m_prohibitLabel->hide();

    QFile css(QStringLiteral(":/Css/ChatInputScrollBar.css"));
    if (css.open(QIODevice::ReadOnly))
        verticalScrollBar()->setStyleSheet(QString::fromUtf8(css.readAll()));

    connect(this, &QTextEdit::textChanged, this, &ChatInputView::onTextChanged);

    m_wordFilter = new SensityWordUtility(this);
    m_wordFilter->DownloadSensityWordFile();
}

ChatInputView::~ChatInputView()
{
    // Stopped first and then waited for, both before the base destructor goes on to delete this
    // box's children.
    m_wordFilter->stop();
    m_wordFilter->wait();
}

void ChatInputView::setClock(const std::function<qint64()> &clock)
{
    clockSource() = clock;
}

// The flag is read at each key, paste and change, so a new identity takes effect from the next one
// on.
void ChatInputView::setIdentity(bool staff)
{
    m_staff = staff;
}

int ChatInputView::maxMessageBytes() const
{
    return m_staff ? kStaffMaxBytes : kStudentMaxBytes;
}

int ChatInputView::sendIntervalSeconds() const
{
    return m_staff ? kStaffIntervalSeconds : kStudentIntervalSeconds;
}

// Any draft is lost in both directions, on lifting the ban as well. The placeholder is emptied
// because the label lies over the same area.
void ChatInputView::setProhibit(bool prohibit)
{
    clear();
    setEnabled(!prohibit);
    setPlaceholderText(prohibit ? QString() : text("IDS_CHAT_TIP"));
    m_prohibitLabel->setVisible(prohibit);
}

void ChatInputView::insertEmotion(int id)
{
    const QImage image(QStringLiteral(":/Emotion/%1.png").arg(id));
    // An id without a picture in the resources inserts nothing.
    if (!image.isNull()) {
        QTextCursor cursor = textCursor();
        // toHtml() writes this name as the image's src, which is where buildChatMessage() finds
        // the number.
        cursor.insertImage(image, kEmotionScheme + QString::number(id));
        setTextCursor(cursor);
    }
    ensureCursorVisible();
}

// Puts back the text of the last send, replacing anything typed since; before the first send it
// does nothing.
void ChatInputView::restoreLastInput()
{
    if (m_lastInput.isEmpty())
        return;
    clear();
    QTextCursor cursor = textCursor();
    cursor.insertFragment(m_lastInput);
    setTextCursor(cursor);
}

QString ChatInputView::buildTextChatMessage(const QString &text) const
{
    return text;
}

QString ChatInputView::buildEmotionChatMessage(const QString &id) const
{
    return QStringLiteral("[:%1:]").arg(id);
}

// Takes only text and images that are direct children of a paragraph, and ends each paragraph with
// a newline. HTML that does not parse gives an empty message.
QString ChatInputView::buildChatMessage(const QString &html) const
{
    QString message;
    const bool parsed = forEachParagraphChild(
        html,
        [&](QXmlStreamReader &xml) {
            if (xml.isCharacters()) {
                message += buildTextChatMessage(xml.text().toString());
                return;
            }
            if (xml.name() != QLatin1String("img"))
                return;
            const QString source = xml.attributes().value(QLatin1String("src")).toString();
            if (source.startsWith(kEmotionScheme))
                message += buildEmotionChatMessage(source.mid(kEmotionScheme.size()));
        },
        [&] { message += QLatin1Char('\n'); });
    if (!parsed)
        return QString();
    // Staff keep inner line breaks and lose only outer white space; for others each run of white
    // space becomes one space. "Hi", picture 5 and a second paragraph "ok" give "Hi[:5:]", a
    // newline and "ok" for staff, but "Hi[:5:] ok" for a student.
    return m_staff ? message.trimmed() : message.simplified();
}

// False means nothing was inserted, and paste() then falls back to plain text. Links are reduced
// to their text, and images other than the known emotions are dropped. Paragraphs are joined
// without a break, as no paragraph callback is given.
bool ChatInputView::pasteHtmlMessage(const QString &html)
{
    // Read first and insert afterwards: every insertion may trim the document.
    struct Piece
    {
        QString text;
        int emotion = 0;
    };
    QList<Piece> pieces;
    bool sawParagraph = false;
    const bool parsed = forEachParagraphChild(
        html,
        [&](QXmlStreamReader &xml) {
            if (xml.isCharacters()) {
                pieces.append({xml.text().toString(), 0});
            } else if (xml.name() == QLatin1String("a")) {
                pieces.append({xml.readElementText(QXmlStreamReader::IncludeChildElements), 0});
            } else if (xml.name() == QLatin1String("img")) {
                const int number =
                    emotionNumber(xml.attributes().value(QLatin1String("src")).toString());
                if (number)
                    pieces.append({QString(), number});
            }
        },
        nullptr, &sawParagraph);
    // HTML with paragraphs but no usable piece still counts as handled, so its plain text is not
    // pasted instead.
    if (!parsed || !sawParagraph)
        return false;
    for (const Piece &piece : qAsConst(pieces)) {
        if (piece.emotion)
            insertEmotion(piece.emotion);
        else
            insertPlainText(piece.text);
    }
    return true;
}

bool ChatInputView::pasteTextMessage(const QString &text)
{
    if (!text.isEmpty())
        insertPlainText(text);
    return true;
}

void ChatInputView::keyPressEvent(QKeyEvent *event)
{
    // Only Ctrl is looked at, so Shift+Return sends as well.
    const bool shortcut = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!shortcut)
            handleSendKeyEvent();
        else if (m_staff)
            handleReturnKeyEvent();
        // Returning here keeps the key from QTextEdit, which would insert a line break; for
        // students Ctrl+Return therefore does nothing.
        return;
    case Qt::Key_V:
        if (!shortcut)
            break;
        if (m_staff)
            handlePasteKeyEvent();
        // Swallowed for students too, otherwise QTextEdit would handle the shortcut itself.
        return;
    default:
        break;
    }
    QTextEdit::keyPressEvent(event);
}

// Other ways to paste (the selection on X11, Shift+Insert) follow the same rule as the
// shortcut: staff only, and only text and emotions.
bool ChatInputView::canInsertFromMimeData(const QMimeData *source) const
{
    return m_staff && QTextEdit::canInsertFromMimeData(source);
}

// Replaces QTextEdit's own insertion, so dropped formatting and foreign pictures never enter the
// document this way.
void ChatInputView::insertFromMimeData(const QMimeData *source)
{
    if (m_staff)
        paste(source);
}

// Draws an emotion from its name alone when the document holds no image for it.
QVariant ChatInputView::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource) {
        const int number = emotionNumber(name.toString());
        if (number)
            return QImage(QStringLiteral(":/Emotion/%1.png").arg(number));
    }
    return QTextEdit::loadResource(type, name);
}

void ChatInputView::handleSendKeyEvent()
{
    // Both forms are taken before clear() empties the document; the message is built from this
    // copy afterwards.
    const QString html = toHtml();
    const QString plain = toPlainText();
    // A picture counts as one character in the plain text, so a line of pictures alone is not
    // empty.
    if (plain.isEmpty())
        return;
    const quint64 now = currentSeconds();
    // Compares whole seconds: after a student's send at second 100, a try at 104 is refused and
    // one at 105 passes. A refused try keeps the text and does not restart the interval.
    if (now - m_lastSendTime < quint64(sendIntervalSeconds())) {
        emit inputFast();
        return;
    }
    if (!m_wordFilter->ContainSensityWord(plain).isEmpty()) {
        // Over the panel: over the box it would hide the text that is to be edited.
        ToastWidget::Display(parentWidget() ? parentWidget() : this,
                             text("IDS_CHAT_HAS_SENSITY_WORD"), kToastMs);
        return;
    }
    // Has to come before clear(), since restoreLastInput() brings this fragment back.
    m_lastInput = QTextDocumentFragment(document());
    clear();
    const QString message = buildChatMessage(html);
    m_lastSendTime = now;
    // Text of white space alone ends up empty here: the box is cleared and the interval starts,
    // but nothing is sent.
    if (!message.isEmpty())
        emit inputSent(message);
}

// The new line is added at the end of the text, wherever the cursor stood.
void ChatInputView::handleReturnKeyEvent()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    setTextCursor(cursor);
}

void ChatInputView::handlePasteKeyEvent()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || data->formats().isEmpty())
        return;
    paste(data);
}

void ChatInputView::paste(const QMimeData *data)
{
    // HTML comes first because it can carry emotions; plain text is used when there is no HTML or
    // it was refused.
    if (!(data->hasHtml() && pasteHtmlMessage(data->html())) && data->hasText())
        pasteTextMessage(data->text());
    ensureCursorVisible();
}

void ChatInputView::onTextChanged()
{
    // The removal at the end fires textChanged again, and this flag stops it from starting another
    // trim.
    if (m_trimming)
        return;
    const int limit = maxMessageBytes();
    // Measures what would be sent, so white space that buildChatMessage() drops costs nothing.
    const auto fits = [&](const QTextDocument *document) {
        return buildChatMessage(document->toHtml()).toUtf8().size() <= limit;
    };
    if (fits(document()))
        return;
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    const int position = cursor.position();
    // The fewest characters before the cursor whose removal makes the text fit: the same
    // result as taking them away one by one, without rebuilding the text for each of a
    // long paste. Removing more never makes the text longer.
    const auto fitsWithout = [&](int count) {
        // Each trial works on a clone, which leaves the visible text and its undo history alone.
        QScopedPointer<QTextDocument> copy(document()->clone());
        QTextCursor trial(copy.data());
        trial.setPosition(position);
        trial.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, count);
        trial.removeSelectedText();
        return fits(copy.data());
    };
    // `low` is a count known to be too small; `high` either fits or is everything before the
    // cursor. With 100 letters pasted and a limit of 60, doubling stops at low 32 and high 64, and
    // halving then narrows this to 40.
    int low = 0;
    int high = 1;
    while (high < position && !fitsWithout(high)) {
        low = high;
        high = qMin(position, high * 2);
    }
    while (high - low > 1) {
        // Halving ends when the two are neighbours, which makes `high` the smallest count that
        // fits.
        const int middle = low + (high - low) / 2;
        if (fitsWithout(middle))
            high = middle;
        else
            low = middle;
    }
    m_trimming = true;
    // Removing backwards from the cursor takes the end of what was just typed or pasted and keeps
    // the text after it.
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, high);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    m_trimming = false;
}

} // namespace LS
