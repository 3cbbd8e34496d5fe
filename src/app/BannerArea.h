#pragma once

#include <QFrame>

namespace zanthe {

class ClickLabel;
struct WindowBranding;

// The banner area: the still and the animated banner lie on top of each
// other, centred in it; a click on either is a click on the banner.
class BannerArea final : public QFrame {
    Q_OBJECT
public:
    explicit BannerArea(QWidget* parent = nullptr);

    // The banner the branding brought, still or animated (the movie is
    // taken and started), the area as high as it needs; neither hides the
    // area, quietly.
    void showBanner(WindowBranding& branding);
    // The banners open an address: a hand cursor over them.
    void setOpensAddress();
    // Both banners to the centre of the area as it is now.
    void centre();

signals:
    void clicked();

private:
    ClickLabel* m_stillBanner = nullptr;
    ClickLabel* m_animatedBanner = nullptr;
};

// Banner centring: each size is halved on its own before the subtraction.
struct BannerPlacement {
    int left;
    int top;
};
BannerPlacement centredBanner(int panelWidth, int panelHeight, int bannerWidth, int bannerHeight);

} // namespace zanthe
