// The C interface of libvandrel.so (vandrel/vandrel.h) for C#: copy this
// file into a game's scripts. Strings cross as UTF-8 bytes with their
// lengths; every result is the library's, copied out and then freed with
// vandrel_free, never with the runtime's allocator.
//
//   string sealed = Vandrel.Seal(key, "{\"uid\":\"42\"}");
//   string plain = Vandrel.OpenEnvelope(key, responseBody);
//
// A call that fails throws a VandrelException carrying the status. Every
// method may be called from many threads at once.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace VandrelNative
{
    // vandrel_status, as vandrel.h numbers it.
    public enum VandrelStatus
    {
        Ok = 0,
        BadArgument = 1,
        BadKey = 2,
        NotAnObject = 3,
        TooDeep = 4,
        TooLarge = 5,
        OutOfMemory = 6,
        BadSealedText = 7,
        BadEnvelope = 8,
        Failed = 9,
    }

    public sealed class VandrelException : Exception
    {
        public VandrelException(VandrelStatus status)
            : base(Vandrel.StatusText(status))
        {
            Status = status;
        }

        public VandrelStatus Status { get; private set; }
    }

    public static class Vandrel
    {
        const string Library = "vandrel";

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        static extern int vandrel_seal(byte[] key, UIntPtr keyLen, byte[] request, UIntPtr requestLen,
                                       out IntPtr sealedText, out UIntPtr sealedLen);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        static extern int vandrel_open(byte[] key, UIntPtr keyLen, byte[] sealedText, UIntPtr sealedLen,
                                       out IntPtr opened, out UIntPtr openedLen);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        static extern int vandrel_open_envelope(byte[] key, UIntPtr keyLen, byte[] response,
                                                UIntPtr responseLen, out IntPtr opened,
                                                out UIntPtr openedLen);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        static extern int vandrel_set_param(byte[] name, UIntPtr nameLen, byte[] value, UIntPtr valueLen);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        static extern int vandrel_get_param(byte[] name, UIntPtr nameLen, out IntPtr value,
                                            out UIntPtr valueLen);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        static extern int vandrel_get_common(out IntPtr json, out UIntPtr jsonLen);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        static extern void vandrel_free(IntPtr result);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        static extern IntPtr vandrel_status_text(int status);

        static readonly UTF8Encoding Utf8 = new UTF8Encoding(false);

        static byte[] Bytes(string text)
        {
            return Utf8.GetBytes(text ?? "");
        }

        static UIntPtr Length(byte[] bytes)
        {
            return new UIntPtr((uint)bytes.Length);
        }

        // Copies a result out, frees it, and decodes it as UTF-8.
        static string Take(int status, IntPtr result, UIntPtr length)
        {
            try
            {
                if (status != (int)VandrelStatus.Ok) throw new VandrelException((VandrelStatus)status);
                byte[] bytes = new byte[checked((int)length.ToUInt64())];
                Marshal.Copy(result, bytes, 0, bytes.Length);
                return Utf8.GetString(bytes);
            }
            finally
            {
                vandrel_free(result);
            }
        }

        // The request's compact JSON with the common parameters attached,
        // sealed under the key: lower-case hex.
        public static string Seal(string key, string request)
        {
            byte[] k = Bytes(key), r = Bytes(request);
            IntPtr result;
            UIntPtr length;
            int status = vandrel_seal(k, Length(k), r, Length(r), out result, out length);
            return Take(status, result, length);
        }

        public static string Open(string key, string sealedText)
        {
            byte[] k = Bytes(key), s = Bytes(sealedText);
            IntPtr result;
            UIntPtr length;
            int status = vandrel_open(k, Length(k), s, Length(s), out result, out length);
            return Take(status, result, length);
        }

        // The opened member "p" of a response envelope {"p":"<sealed>"}.
        public static string OpenEnvelope(string key, string response)
        {
            byte[] k = Bytes(key), r = Bytes(response);
            IntPtr result;
            UIntPtr length;
            int status = vandrel_open_envelope(k, Length(k), r, Length(r), out result, out length);
            return Take(status, result, length);
        }

        public static void SetParam(string name, string value)
        {
            byte[] n = Bytes(name), v = Bytes(value);
            int status = vandrel_set_param(n, Length(n), v, Length(v));
            if (status != (int)VandrelStatus.Ok) throw new VandrelException((VandrelStatus)status);
        }

        public static string GetParam(string name)
        {
            byte[] n = Bytes(name);
            IntPtr result;
            UIntPtr length;
            int status = vandrel_get_param(n, Length(n), out result, out length);
            return Take(status, result, length);
        }

        // The common parameters as JSON: {"common":{...}}.
        public static string GetCommon()
        {
            IntPtr result;
            UIntPtr length;
            int status = vandrel_get_common(out result, out length);
            return Take(status, result, length);
        }

        public static string StatusText(VandrelStatus status)
        {
            return Marshal.PtrToStringAnsi(vandrel_status_text((int)status));
        }
    }
}
