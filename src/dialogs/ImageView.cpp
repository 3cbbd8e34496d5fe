/*
 * Fetches one picture over a PageFetcher into an in-memory buffer and draws it centred in a white,
 * framed area, with a status line while it loads or after it fails. navigate and refresh both go
 * through start, which aborts any running fetch, clears the picture and hands the fetcher the
 * address. The fetcher's fetchEnded signal arrives in fetched, which checks the bytes and either
 * shows the image, scaled down to fit, or calls fail.
 */
#include "ImageView.h"

#include "web/HttpSession.h"
#include "web/PageFetcher.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace zanthe {

namespace {

// A security image is a few kilobytes; anything far bigger is not one.
constexpr qint64 MaxImageBytes = 4 * 1024 * 1024;
// Nor does it unpack to more than this (a few kilobytes of PNG can claim
// gigabytes of pixels).
constexpr int MaxImagePixels = 2048 * 2048;
// A picture that takes longer than this is not coming.
constexpr int StallMs = 30000;

// Only the picture formats a challenge page uses are decoded.
bool isShownFormat(const QByteArray& format)
{
    return format == "png" || format == "gif" || format == "jpeg" || format == "jpg" ||
           format == "bmp";
}

} // namespace

ImageView::ImageView(QWidget* parent)
    : QWidget(parent)
{
    // The view starts with a session of its own, so m_fetcher is set from construction on;
    // setProxy, start and the destructor use it without a check.
    makeFetcher(std::make_shared<HttpSession>());
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ImageView::~ImageView()
{
    // A fetch still running must not call back into a half-destroyed view.
    m_fetcher->disconnect(this);
    // Disconnecting before aborting keeps the abort's ending from reaching fetched.
    m_fetcher->abort();
}

void ImageView::makeFetcher(const std::shared_ptr<HttpSession>& session)
{
    if (m_fetcher) {
        m_fetcher->disconnect(this);
        m_fetcher->abort();
        // A replaced fetcher is disconnected before it is aborted, so its ending never reaches
        // fetched, and then deleted rather than left as a child.
        delete m_fetcher;
    }
    m_fetcher = new PageFetcher(session, this);
    m_fetcher->setSizeLimit(MaxImageBytes);
    m_fetcher->setStallLimit(StallMs);
    connect(m_fetcher, &PageFetcher::fetchEnded, this, &ImageView::fetched);
}

void ImageView::useSession(const std::shared_ptr<HttpSession>& session)
{
    makeFetcher(session);
}

QString ImageView::loadingText()
{
    return tr("Loading image...");
}

QString ImageView::failedText()
{
    return tr("The image could not be loaded.");
}

void ImageView::navigate(const QUrl& url)
{
    m_url = url;
    start();
}

void ImageView::refresh()
{
    start();
}

void ImageView::setProxy(const ProxyAddress& proxy)
{
    m_fetcher->setProxy(proxy);
}

void ImageView::start()
{
    // Any fetch still running is stopped before the buffer it writes into is reset.
    m_fetcher->abort();
    m_picture = QPixmap();
    // An address that is not a web address fails at once, inside navigate, and emits
    // loadFinished(false) without any fetch.
    if (!isWebAddress(m_url)) {
        fail();
        return;
    }
    m_state = State::Loading;
    m_status = loadingText();
    update();

    // A QBuffer ignores setData while it is open, so it is closed, emptied and reopened for
    // writing.
    m_received.close();
    m_received.setData(QByteArray());
    m_received.open(QIODevice::WriteOnly);
    // A fetch the fetcher refuses to start fails the same way as a bad address.
    if (!m_fetcher->start(m_url.toEncoded(), &m_received))
        fail();
}

void ImageView::fetched(const FetchResult& result)
{
    if (!result.ok) {
        // A Stopped ending changes no state and emits nothing.
        if (result.failure.kind != FetchFailure::Kind::Stopped)
            fail();
        return;
    }
    m_received.close();
    QByteArray received = m_received.data();
    // The download is moved out and the buffer emptied, so the view keeps only the decoded
    // picture.
    m_received.setData(QByteArray());
    QBuffer buffer(&received);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image;
    // The claimed size comes from the header alone, so an oversized picture is refused before
    // decoding; a 3000x3000 claim is 9,000,000 pixels, above 4,194,304. The qint64 product keeps a
    // claim like 65535x65535 from overflowing int.
    const QSize claimed = reader.size();
    if (!isShownFormat(reader.format()) || !claimed.isValid() ||
        qint64(claimed.width()) * claimed.height() > MaxImagePixels || !reader.read(&image) ||
        image.isNull()) {
        fail();
        return;
    }
    const QSize area = size();
    // Pictures are only shrunk: 400x100 in a 280x111 area becomes 280x70, while a smaller one
    // keeps its size and is centred when painted.
    if (image.width() > area.width() || image.height() > area.height())
        image = image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_picture = QPixmap::fromImage(image);
    m_state = State::Shown;
    m_status.clear();
    update();
    emit loadFinished(true);
}

void ImageView::fail()
{
    m_picture = QPixmap();
    m_state = State::Failed;
    m_status = failedText();
    update();
    emit loadFinished(false);
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The frame is pulled in one pixel at the right and bottom, because a one-pixel pen draws a
    // rectangle one pixel wider and taller than the one it is given.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), QColor(0xff, 0xff, 0xff));
    p.setPen(QColor(0xb8, 0xc3, 0xcf));
    p.drawRect(frame);
    if (!m_picture.isNull()) {
        // The size in logical pixels is used, so centring stays right on high-DPI screens.
        const QSize size = m_picture.deviceIndependentSize().toSize();
        const QPoint at((width() - size.width()) / 2, (height() - size.height()) / 2);
        p.drawPixmap(at, m_picture);
    } else if (!m_status.isEmpty()) {
        p.setPen(QColor(0x5f, 0x6b, 0x7a));
        p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, m_status);
    }
}

} // namespace zanthe
