export function Spinner({ label = "Yükleniyor" }: { label?: string }) {
  return <span className="spinner" role="progressbar" aria-label={label} />;
}

export function CentredSpinner() {
  return (
    <div className="centred">
      <Spinner />
    </div>
  );
}
