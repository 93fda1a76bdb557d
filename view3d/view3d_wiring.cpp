#include "view3d/view3d_wiring.h"

#include "shell/shell_hooks.h"
#include "terrain/view3d_services.h"
#include "view3d/camera_plan.h"
#include "view3d/defaults_files_3d.h"
#include "view3d/dialogs3d.h"
#include "view3d/engine3d.h"
#include "view3d/export3d.h"
#include "view3d/model_files.h"
#include "view3d/model_placement.h"
#include "view3d/navigation.h"
#include "view3d/renderer_menu.h"
#include "view3d/snapshot3d.h"
#include "view3d/texture_image.h"
#include "views/clipboard_pictures.h"
#include "views/drag_out.h"
#include "views/pick_hooks.h"

void InstallView3DServices() {
    View3DParts& parts = InstalledView3DParts();
    parts.RicreaModello3D = view3d::RicreaModello3D;
    parts.AggiornaFinestraQD3D = view3d::AggiornaFinestraQD3D;
    parts.UpdateVistaQD3D = view3d::UpdateVistaQD3D;
    parts.ControllaCamera = view3d::ControllaCamera;
    parts.ZoomFinestra3D = view3d::ZoomFinestra3D;
    parts.ScrollFinestra3D = view3d::ScrollFinestra3D;
    parts.drawCameraOsserv = view3d::drawCameraOsserv;
    parts.CameraRecordsTaken = [] {
        CalculateYonLine();
        CalculateMaxLine();
    };
    parts.ControllaModelli = ModelsExtent;
}

void WireView3D() {
    ShellHooks& h = Hooks();
    h.InizializzaViste3D = [] { InizializzaViste3D(); };
    h.DeinizializzaViste3D = DeinizializzaViste3D;
    h.RenderersMenu = [] { RenderersMenu(kRendererMenu); };
    h.SetRenderer = [](int16_t item) { SetRenderer(item, kRendererMenu); };
    h.LightWorkSetting = LightWorkSetting;
    h.ComandoCreaVista3D = ComandoCreaVista3D;
    h.UpdateVistaQD3D = UpdateVistaQD3D;
    h.DeinizializzaLavoro3D = DeinizializzaLavoro3D;
    h.DeinizializzaFinestra3D = DeinizializzaFinestra3D;
    h.Window3DResized = Window3DResized;
    h.Settings3DAtStartUp = Settings3DAtStartUp;
    h.Strip3DAction = Kelvo3DStripAction;
    h.MyDoKeyMove = MyDoKeyMove;
    h.paramIlluminazione = view3d::paramIlluminazione;
    h.paramCamera = view3d::paramCamera;
    h.paramVista3D = view3d::paramVista3D;
    h.paramTexture = view3d::paramTexture;
    h.GetPICTTextFile = GetPICTTextFile;
    // The plan's picks and the 3D window's press (the views' stand-ins until now).
    CameraPickServices& camera = CameraPicks();
    camera.attaccaCamera = view3d::AttaccaCamera;
    camera.attaccaYon = view3d::AttaccaYon;
    camera.attaccaMax = view3d::AttaccaMax;
    camera.premutoMouseSu3D = view3d::PremutoMouseSu3D;
    camera.paramCamera = view3d::paramCamera;
    camera.moveTexture = view3d::MoveTexture;
    h.FaiQD3DMetafile = FaiQD3DMetafile;
    h.MyLeggiModello = MyLeggiModello;
    PutQD3DScrapHook = PutQD3DScrap;
    DragSources().view3D = SnapshotPicture;
    ModelHooks() = ModelPlanHooks{DrawModelFootprints, PickAndDragModel, PlaceModelDialog};
}
