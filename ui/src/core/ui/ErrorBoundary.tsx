import { Component, type ReactNode } from "react";

interface State {
  crashed: boolean;
}

export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { crashed: false };

  static getDerivedStateFromError(): State {
    return { crashed: true };
  }

  componentDidCatch(error: unknown) {
    console.error("[ErrorBoundary] crash", error);
  }

  render() {
    if (!this.state.crashed) return this.props.children;
    return (
      <div className="crash">
        <h1>Beklenmedik bir hata oluştu</h1>
        <p>
          Asistan bir sorunla karşılaştı. Çalışmanıza devam etmek için sayfayı yeniden başlatın. Bu sorun tekrar ederse
          bildirin, hızlıca düzeltelim.
        </p>
        <button className="button button--primary" onClick={() => window.location.reload()}>
          Yeniden başlat
        </button>
      </div>
    );
  }
}
