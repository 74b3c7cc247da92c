#pragma once
// Registers the views and forms the main window and the management menu open
// by class name. Called once at start-up, after the main window exists.
class TfPrincipal;

void RegistraVisoesEFormularios(TfPrincipal& principal);
