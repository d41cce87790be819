import "./app.css";

export function App() {
  return (
    <main className="app" data-testid="app-root">
      <h1>Doravek AI</h1>
      <p>Hukuk bürolarının yapay zeka asistanı.</p>
    </main>
  );
}
