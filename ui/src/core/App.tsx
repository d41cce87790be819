import { ErrorBoundary } from "./ui/ErrorBoundary";
import { ConfirmHost } from "./ui/confirm";
import { ToastHost } from "./ui/toasts";
import { Gate } from "./session/Gate";
import { MainFrame } from "./shell/MainFrame";
import { UpdateCard } from "../settings/update/UpdateCard";
import { RoleDialogHost } from "./backend/serverCode";
import { isDesktopHost } from "./hostAccess";
import "./ui/theme.css";

export function App() {
  return (
    <>
      <ErrorBoundary>
        <Gate>
          <MainFrame />
          <RoleDialogHost />
          {isDesktopHost() && <UpdateCard />}
        </Gate>
        <ConfirmHost />
      </ErrorBoundary>
      <ToastHost />
    </>
  );
}
