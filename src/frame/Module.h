#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

struct sqlite3;

namespace vorna {

class TDataModule_Library;
class TF_Erro;

// Windows of the layers above the frame (the search windows, the two working windows) are
// made through factories those layers register; until a layer registers its window, the
// module shows a plain stand-in with the window's caption.
using ModuleWindowFactory = std::function<QWidget*(QWidget* owner)>;
void registerModuleWindow(const QString& className, const ModuleWindowFactory& factory);
bool hasModuleWindow(const QString& className);

// What the layers attach to the host's application object (an application-wide event filter)
// hangs from this object: the module's unload deletes it, so nothing of the unloaded library
// stays behind in the host's event loop.
QObject* moduleObject();

// The module's life as the host drives it: start-up at load, DBSync, the window exports,
// LibExit, and the unload.
class VornaModule {
public:
    static VornaModule& instance();
    // The instance while it exists: null before the first use and once the exit of the
    // program has destroyed it (a host that exits without unloading the library runs the
    // library's unload code after that).
    static VornaModule* existing();
    ~VornaModule();

    void startUp();
    bool started() const { return m_started; }
    void DBSync(sqlite3* handle);
    // Reads and deletes the host's hand-over rows; returns "KEY=VALUE" lines.
    static QString ReadHostConnectionParams();
    QWidget* Ex_F_RecebimentoGado(bool modal);
    QWidget* Ex_F_AlteraEscalaAbate(bool modal);
    // The common tail of the window exports; a modal window is freed here.
    void ShowModuleWindow(QWidget* window, bool modal);
    void LibExit();
    // What the unload of the library frees: everything the module's application object owns.
    void unload();

    // True when the two clocks (day numbers) are more than 0.125 day apart.
    static bool clocksTooFarApart(double serverTime, double localTime);

    QWidget* F_RecebimentoGado() const { return m_recebimento; }
    QWidget* F_AlteraEscalaAbate() const { return m_escala; }
    QWidget* F_PesquisaGlobal() const { return m_pesquisa; }
    QWidget* F_PesquisaGlobal2() const { return m_pesquisa2; }
    QWidget* F_PesquisaGlobal5() const { return m_pesquisa5; }
    QWidget* F_PesquisaGlobal5Report() const { return m_pesquisa5Report; }
    QWidget* applicationWindow() const { return m_applicationWindow; }
    // Windows alive under the module's application object (non-modal ones stay until unload).
    std::vector<QWidget*> ownedWindows() const;

private:
    VornaModule();
    QWidget* createWindow(const QString& className, const QString& caption);
    QWidget* createOwned(const QString& className);
    void own(QWidget* w);

    bool m_started = false;
    QPointer<QWidget> m_applicationWindow;
    QPointer<QWidget> m_pesquisa, m_pesquisa2, m_pesquisa5, m_pesquisa5Report;
    QPointer<QWidget> m_recebimento, m_escala;
    std::vector<QPointer<QWidget>> m_owned;
};

} // namespace vorna
