#pragma once

namespace zanthe {

// What the program's dialogs and its message box close with. The numbers are
// the message box's results since the first version (1 OK, 2 Cancel, 6 Yes,
// 7 No), kept so a result reads the same wherever it is compared; every
// dialog takes its results from here.
enum DialogResult : int {
    ResultOk = 1,
    ResultCancel = 2,
    ResultYes = 6,
    ResultNo = 7,
    ResultSave = 8,
    ResultDiscard = 9,
};

} // namespace zanthe
