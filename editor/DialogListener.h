#pragma once

// How a panel asks the window to show or hide one of its dialogs.
class DialogListener
{
public:
    static constexpr int cAboutDialogId = 0;

    virtual ~DialogListener() = default;
    virtual void showDialog (int dialogId) = 0;
    virtual void hideDialog (int dialogId) = 0;
};
