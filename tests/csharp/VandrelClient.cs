// A C# client of libvandrel.so through bindings/csharp/Vandrel.cs, as a
// game engine's plugin calls it: sets and reads parameters, seals a request
// (checked with the runtime's own AES), opens it, opens a response that
// javax.crypto sealed (argument 1, its plain text argument 2), and does it
// all from several threads at once.
//   mono VandrelClient.exe SEALED-RESPONSE RESPONSE-TEXT
using System;
using System.Collections.Generic;
using System.IO;
using System.Security.Cryptography;
using System.Text;
using System.Threading;
using VandrelNative;

static class VandrelClient
{
    const string Key = "0123456789abcdef";
    static readonly List<string> Failures = new List<string>();

    static void Expect(string name, string got, string want)
    {
        if (got == want) return;
        lock (Failures) Failures.Add(name + ": got [" + got + "], want [" + want + "]");
    }

    // AES-128-CBC with PKCS#7 under the key's bytes, the IV those reversed,
    // by the runtime's own cipher: the oracle of what the library seals.
    static string RuntimeOpen(string sealedText)
    {
        byte[] key = Encoding.ASCII.GetBytes(Key);
        byte[] iv = (byte[])key.Clone();
        Array.Reverse(iv);
        byte[] cipher = new byte[sealedText.Length / 2];
        for (int i = 0; i < cipher.Length; i++) cipher[i] = Convert.ToByte(sealedText.Substring(2 * i, 2), 16);
        using (var aes = new RijndaelManaged { BlockSize = 128, KeySize = 128, Mode = CipherMode.CBC, Padding = PaddingMode.PKCS7 })
        using (var decryptor = aes.CreateDecryptor(key, iv))
        {
            return Encoding.UTF8.GetString(decryptor.TransformFinalBlock(cipher, 0, cipher.Length));
        }
    }

    static VandrelStatus StatusOf(Action call)
    {
        try
        {
            call();
            return VandrelStatus.Ok;
        }
        catch (VandrelException e)
        {
            return e.Status;
        }
    }

    static void RoundTrip(string uid)
    {
        string request = "{\"uid\":\"" + uid + "\",\"name\":\"é😀\"}";
        string sealedText = Vandrel.Seal(Key, request);
        string expected = "{\"common\":{\"game_name\":\"Mono\"},\"name\":\"\\u00e9\\ud83d\\ude00\",\"uid\":\"" + uid + "\"}";
        Expect("sealed, opened by the runtime's AES", RuntimeOpen(sealedText), expected);
        Expect("sealed, opened", Vandrel.Open(Key, sealedText), expected);
    }

    static int Main(string[] args)
    {
        string sealedResponse = args[0];
        string response = File.ReadAllText(args[1], Encoding.UTF8);

        Vandrel.SetParam("game_name", "Mono");
        Expect("get_param", Vandrel.GetParam("game_name"), "Mono");
        Expect("get_common", Vandrel.GetCommon(), "{\"common\":{\"game_name\":\"Mono\"}}");

        RoundTrip("42");
        Expect("javax.crypto's response", Vandrel.Open(Key, sealedResponse), response);
        Expect("javax.crypto's response in its envelope",
               Vandrel.OpenEnvelope(Key, "{\"p\":\"" + sealedResponse + "\"}"), response);

        Expect("short key", StatusOf(() => Vandrel.Seal("0123456789", "{}")).ToString(), "BadKey");
        Expect("an array", StatusOf(() => Vandrel.Seal(Key, "[1]")).ToString(), "NotAnObject");
        Expect("odd length", StatusOf(() => Vandrel.Open(Key, sealedResponse + "0")).ToString(), "BadSealedText");
        Expect("no envelope", StatusOf(() => Vandrel.OpenEnvelope(Key, "{}")).ToString(), "BadEnvelope");
        Expect("status text", Vandrel.StatusText(VandrelStatus.TooDeep), "nested too deeply");

        var threads = new List<Thread>();
        for (int t = 0; t < 8; t++)
        {
            int id = t;
            var thread = new Thread(() =>
            {
                for (int i = 0; i < 100; i++)
                {
                    RoundTrip(id + "-" + i);
                    Expect("response on a thread", Vandrel.Open(Key, sealedResponse), response);
                }
            }, 256 * 1024);
            threads.Add(thread);
            thread.Start();
        }
        foreach (var thread in threads) thread.Join();

        foreach (string failure in Failures) Console.Error.WriteLine("FAIL " + failure);
        if (Failures.Count != 0) return 1;
        Console.WriteLine("c# client: ok");
        return 0;
    }
}
