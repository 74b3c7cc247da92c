#pragma once
// A test that takes the network away runs in a copy of its program inside a
// network namespace of its own (and of processes: whatever it starts ends
// with it, even when killed at the deadline), so nothing else of the
// machine loses its network. Needs root.
#include <string>

// Whether a test can run so: this copy runs in one already, or root may
// make one here.
bool NamespaceDeRedePossivel();

// Whether this copy of the program runs in the namespace of its own (its
// loopback is brought up by NoNamespaceProprio, or by LigaRede).
bool DentroDoNamespace();

// Whether this is the copy that runs the tests of `filtro` (a gtest filter)
// in a namespace of its own, its loopback up. Otherwise that copy is run
// here and its result checked, and false returned.
bool NoNamespaceProprio(const std::string& filtro);

// The namespace's only link (its loopback) goes down, as a cable cut: what
// is sent is dropped, nothing is closed; or up again.
void LigaRede(bool ligada);

// The system's TCP keepalive of this namespace (the machine's are
// untouched): a connection silent `silencio` seconds is probed, `sondas`
// probes `intervalo` seconds apart; unanswered, it is given up. As
// scripts/start-firebird sets it on a server terminal, in seconds. Only in
// the copy that runs in the namespace of its own.
void Keepalive(int silencio, int intervalo, int sondas);
