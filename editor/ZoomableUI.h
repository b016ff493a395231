#pragma once

// A window that sizes itself from the processor's zoom.
class ZoomableUI
{
public:
    virtual ~ZoomableUI() = default;
    virtual void applyZoom() = 0;
};
