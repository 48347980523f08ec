#pragma once

#include "app/QuickLookPreview.h"

namespace quorvane {

// Quick Look as the application draws it: the preview view of images, PDF pages, text and video
// frames, or a card.
class ViewQuickLook final : public QuickLookPreview
{
public:
    QWidget* show(QWidget* current, const Path& file) override;
    void clear(QWidget* current) override;
};

} // namespace quorvane
