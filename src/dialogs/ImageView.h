#pragma once

#include "web/ProxyAddress.h"

#include <QBuffer>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace zanthe {

class HttpSession;
class PageFetcher;
struct FetchResult;

// Shows one picture fetched from a web address, through a PageFetcher of
// its own on the window's HttpSession (the same connections, cookies, proxy
// and User-Agent as the pages; a session of its own until one is given). It
// never makes its owner wait: the fetch runs in the background of the event
// loop and the area says in a short line what is going on until the picture
// arrives.
class ImageView final : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Shown, Failed };

    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    // Starts fetching the picture at `url`. An address that is not http or
    // https is never fetched and shows as a failed load.
    void navigate(const QUrl& url);
    // Fetches the current address again.
    void refresh();
    // Later fetches go through `session` (the window's).
    void useSession(const std::shared_ptr<HttpSession>& session);
    // The proxy of the view's session (none unless set).
    void setProxy(const ProxyAddress& proxy);

    State state() const { return m_state; }
    QUrl url() const { return m_url; }
    QString statusText() const { return m_status; }
    // The picture as it is drawn (already scaled down to fit, if needed).
    QPixmap picture() const { return m_picture; }

    static QString loadingText();
    static QString failedText();

signals:
    // Emitted when a fetch ends, shown or failed.
    void loadFinished(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void fetched(const FetchResult& result);
    void fail();
    void makeFetcher(const std::shared_ptr<HttpSession>& session);

    PageFetcher* m_fetcher = nullptr;
    QBuffer m_received;
    QUrl m_url;
    State m_state = State::Empty;
    QString m_status;
    QPixmap m_picture;
};

} // namespace zanthe
