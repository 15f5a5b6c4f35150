#pragma once

// The four entry points of libvornapec.so, as the host resolves them with dlsym. The first
// argument of the first three (the host's application object) is part of the host's calling
// contract and is never read.
struct sqlite3;

extern "C" {
typedef void (*VornaDBSyncFn)(void* application, sqlite3* handle);
typedef void (*VornaShowWindowFn)(void* application, bool modal);
typedef void (*VornaLibExitFn)();

__attribute__((visibility("default"))) void DBSync(void* application, sqlite3* handle);
__attribute__((visibility("default"))) void Ex_F_RecebimentoGado(void* application, bool modal);
__attribute__((visibility("default"))) void Ex_F_AlteraEscalaAbate(void* application, bool modal);
__attribute__((visibility("default"))) void LibExit();
}
