/*
 * Builds a fixed-height framed panel with two click labels stacked on the same spot, both
 * forwarding their clicks to the area's own clicked signal. showBanner takes whichever banner the
 * branding holds, shows that label and hides the other, and sizes the panel to the picture; with
 * neither banner the whole panel hides. centre moves each label to the middle of the panel's
 * current size.
 */
#include "app/BannerArea.h"

#include "app/Branding.h"
#include "app/ClickLabel.h"
#include "outside/BrandingConfig.h"

#include <QMovie>
#include <QPixmap>

namespace zanthe {

BannerPlacement centredBanner(int panelWidth, int panelHeight, int bannerWidth, int bannerHeight)
{
    // Halving each size before subtracting can differ by one from halving the difference: panel
    // 400 and banner 105 give 200 - 52 = 148, where (400 - 105) / 2 gives 147.
    return {panelWidth / 2 - bannerWidth / 2, panelHeight / 2 - bannerHeight / 2};
}

BannerArea::BannerArea(QWidget* parent)
    : QFrame(parent)
{
    setObjectName("panBanner");
    setFrameShape(QFrame::StyledPanel);
    setFixedHeight(65);
    m_stillBanner = new ClickLabel(this);
    m_stillBanner->setObjectName("imgBanner");
    m_stillBanner->setGeometry(144, -8, 105, 105);
    m_animatedBanner = new ClickLabel(this);
    m_animatedBanner->setObjectName("gifBanner");
    // Same geometry as the still label, so the two overlap exactly.
    m_animatedBanner->setGeometry(m_stillBanner->geometry());
    connect(m_stillBanner, &ClickLabel::clicked, this, &BannerArea::clicked);
    connect(m_animatedBanner, &ClickLabel::clicked, this, &BannerArea::clicked);
}

void BannerArea::setOpensAddress()
{
    m_stillBanner->setCursor(Qt::PointingHandCursor);
    m_animatedBanner->setCursor(Qt::PointingHandCursor);
}

void BannerArea::showBanner(WindowBranding& branding)
{
    if (branding.animatedBanner) {
        // The branding gives up its movie here, and setParent makes this area its owner.
        QMovie* movie = branding.animatedBanner.release();
        movie->setParent(this);
        // The size comes from the first frame, which the branding already decoded, before the
        // movie starts.
        const QSize size = movie->currentImage().size();
        m_animatedBanner->show();
        m_stillBanner->hide();
        m_animatedBanner->setMovie(movie);
        m_animatedBanner->resize(size);
        movie->start();
        // The panel's fixed height of 65 gives way to a height derived from the banner.
        setFixedHeight(bannerPanelHeight(size.height()));
    } else if (!branding.stillBanner.isNull()) {
        m_animatedBanner->hide();
        m_stillBanner->show();
        m_stillBanner->setPixmap(QPixmap::fromImage(branding.stillBanner));
        m_stillBanner->resize(branding.stillBanner.size());
        setFixedHeight(bannerPanelHeight(branding.stillBanner.height()));
    } else {
        // A banner that is missing or cannot be read hides the panel, quietly.
        hide();
    }
}

void BannerArea::centre()
{
    const BannerPlacement img =
        centredBanner(width(), height(), m_stillBanner->width(), m_stillBanner->height());
    m_stillBanner->move(img.left, img.top);
    const BannerPlacement gif =
        centredBanner(width(), height(), m_animatedBanner->width(), m_animatedBanner->height());
    m_animatedBanner->move(gif.left, gif.top);
}

} // namespace zanthe
