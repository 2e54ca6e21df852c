#pragma once
// PRAVEN, the fax front-end: the program's entry.

namespace frontend {

// Brings up the common library, the work directories and the
// configuration, then runs the fax menu until the user quits.
void PravenMain();

}  // namespace frontend
