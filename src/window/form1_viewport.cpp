// The layout step on resize, the viewport's scroll bars and the picture's
// place in the viewport.
#include "window/form1.h"

#include "window/scrollfit.h"

#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

QSizeF Form1::ViewportInnerSizeMm() const
{
    const QSize px = PictureFrm->contentsRect().size();
    return {renderer_.resolution.PxToMm(px.width()), renderer_.resolution.PxToMm(px.height())};
}

void Form1::PlacePicture1(QPointF placeMm)
{
    picture1PlaceMm_ = placeMm;
    const Resolution& r = renderer_.resolution;
    Picture1->move(static_cast<int>(std::lround(r.MmToPxExact(placeMm.x()))),
                   static_cast<int>(std::lround(r.MmToPxExact(placeMm.y()))));
}

void Form1::CentrePicture1(QSizeF pictureMm)
{
    const QSizeF frame = ViewportInnerSizeMm();
    const QSizeF& picture = pictureMm;
    PlacePicture1({(frame.width() - picture.width()) / 2, (frame.height() - picture.height()) / 2});
}

void Form1::UpdateScrollBars()
{
    if (batchDepth_ > 0) {
        scrollPending_ = true;
        return;
    }
    const QSizeF frame = ViewportInnerSizeMm();
    const QSizeF picture = ShownSizeMm(renderer_.Picture1);
    const auto fit = [](QScrollBar* bar, ScrollFit wanted) {
        bar->setEnabled(wanted.enabled);
        if (!wanted.enabled)
            return;
        bar->setMaximum(wanted.maximum);
        // A changed value moves the picture at once, before the next axis.
        bar->setValue(wanted.value);
    };
    fit(HScroll1, FitScrollBar(picture.width(), frame.width()));
    fit(VScroll1, FitScrollBar(picture.height(), frame.height()));
}

void Form1::HScroll1_Change()
{
    PlacePicture1({-double(HScroll1->value()), picture1PlaceMm_.y()});
}

void Form1::VScroll1_Change()
{
    PlacePicture1({picture1PlaceMm_.x(), -double(VScroll1->value())});
}

QSize Form1::OuterSize() const
{
    // The inner size with a fixed frame of 8 pixels at the sides and the
    // bottom and 30 above, whatever frame the window manager draws, so the
    // limits fall at the same inner sizes everywhere.
    return size() + QSize(16, 38);
}

void Form1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOutControls();
}

void Form1::LayOutControls()
{
    // Below the smallest outer size the controls stay where they are.
    const QSize outer = OuterSize();
    if (outer.width() < 500 || outer.height() < 367)
        return;
    const int w = width();
    const int h = height();
    LabelLnk->resize(w, LabelLnk->height());
    LabelInfo->resize(w, LabelInfo->height());
    LabelInfo->move(LabelInfo->x(), h - LabelInfo->height());
    LabelVVer[0]->resize(w, LabelVVer[0]->height());
    PictureFrm->resize(w - VScroll1->width(),
                       h - PictureFrm->y() - LabelInfo->height() - HScroll1->height());
    viewportArea_->setGeometry(PictureFrm->contentsRect());
    VScroll1->resize(VScroll1->width(), PictureFrm->height());
    VScroll1->move(w - VScroll1->width(), VScroll1->y());
    HScroll1->resize(PictureFrm->width(), HScroll1->height());
    HScroll1->move(HScroll1->x(), h - LabelInfo->height() - HScroll1->height());
    CentrePicture1(renderer_.Picture1.SizeMm());
    UpdateScrollBars();
}
