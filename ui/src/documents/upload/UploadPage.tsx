// The upload-link page for clients (opened on phones, without signing in).
export function UploadPage() {
  return (
    <main className="upload-page">
      <h1>Belge yükleme</h1>
      <p>Bu bağlantı üzerinden avukatınıza belge gönderebilirsiniz. Sayfa hazırlanıyor.</p>
    </main>
  );
}
