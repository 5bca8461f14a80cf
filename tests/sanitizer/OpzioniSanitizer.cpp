// Sanitizer defaults of every test program: Qt and the system font library
// keep allocations until exit on purpose, so leak checks are off; any other
// report ends the test with a failure.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:abort_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// No test reads or writes the home of whoever runs it: the program keeps
// notes in the user's settings folder, and Qt's own dialogs keep theirs
// there too. Every test program gets a scratch home of its own, made before
// anything else of it runs (before any static object, before the
// application) and removed when it ends. A program that a test starts with
// a scratch home of the test's (CASA_DI_PROVA naming it, HOME the same)
// keeps that one: the test reads what the program left there.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <unistd.h>

namespace {

// The scratch home this process made (removed at exit). Plain data: set
// before the static objects are made, it must not be made again by them.
char casaFatta[4096];
pid_t chiLaFece = 0;

int Togli(const char* percorso, const struct stat*, int, struct FTW*) { return ::remove(percorso); }

void TogliCasa()
{
    // A child forked without exec leaves its parent's home alone.
    if (casaFatta[0] && ::getpid() == chiLaFece)
        ::nftw(casaFatta, Togli, 16, FTW_DEPTH | FTW_PHYS);
}

void Imposta(const char* nome, const std::string& valore) { ::setenv(nome, valore.c_str(), 1); }

__attribute__((constructor(101))) void CasaDiProva()
{
    const char* data = std::getenv("CASA_DI_PROVA");
    const char* home = std::getenv("HOME");
    std::string casa;
    if (data && *data && home && std::strcmp(data, home) == 0) {
        casa = data;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string modello = std::string(tmp && *tmp ? tmp : "/tmp") + "/casa-di-prova-XXXXXX";
        if (!::mkdtemp(modello.data())) {
            std::perror("scratch home for the test");
            std::_Exit(2);
        }
        casa = modello;
        std::snprintf(casaFatta, sizeof casaFatta, "%s", casa.c_str());
        chiLaFece = ::getpid();
        std::atexit(TogliCasa);
    }
    Imposta("CASA_DI_PROVA", casa);
    Imposta("HOME", casa);
    Imposta("XDG_CONFIG_HOME", casa + "/.config");
    Imposta("XDG_DATA_HOME", casa + "/.local/share");
    Imposta("XDG_CACHE_HOME", casa + "/.cache");
    Imposta("XDG_STATE_HOME", casa + "/.local/state");
}

} // namespace
