#pragma once
// The rights of a user: the 17 flags of table usuarios that the management
// menu and the sales floor check, with the captions of the users' form. A
// master user holds all of them; any other user the ones ticked.
#include <array>

class TDbRecordSet;

struct TDireitoUsuario {
    const char* campo;    // column of usuarios
    const char* legenda;  // caption of its check box
};

// The 17 rights, in the order the users' form shows them.
const std::array<TDireitoUsuario, 17>& DireitosUsuario();

// Sets every right of the current record to "S" (`todos`) or "N"; the record
// must be in edit or insert state.
void MarcaDireitos(TDbRecordSet& usuario, bool todos);
